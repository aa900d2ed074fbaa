// FBB's WP.SYS (layout in fbb_wp_format.h). The record size is taken from
// the file: when its length is a whole number of only one of the two sizes,
// that one; when of both, the size under which every record decodes as
// text and plausible dates; when that does not tell, the file is refused
// and the caller must name the size. A record whose call sign or first home
// BBS is empty was killed by the sysop and is passed on as such; the
// first_* fields are the active ones. The "changed" byte gives the kind
// while FBB keeps it set (U, G or I; 0 once its maintenance has run).
#ifndef KORVAN_IMPORTERS_FBB_READER_H_
#define KORVAN_IMPORTERS_FBB_READER_H_

#include <cstdint>
#include <istream>
#include <optional>

#include "common/status.h"
#include "importers/fbb_wp_format.h"
#include "importers/import_entry.h"

namespace korvan {

// The layout of a file of the given length; recordSize, when given, is
// the size the caller names (194 or 202). Trouble when the length or the
// bytes rule out a layout or cannot tell which, or the file cannot be read.
StatusOr<const fbb::WpLayout*> fbbLayoutOf(
    std::istream& in, std::uint64_t length,
    std::optional<std::size_t> recordSize);

// Reads every record of the file with the layout. Trouble when the file
// cannot be read to its end.
Status readFbbWhitePages(std::istream& in, std::uint64_t length,
                         const fbb::WpLayout& layout, EntrySink& sink);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_FBB_READER_H_
