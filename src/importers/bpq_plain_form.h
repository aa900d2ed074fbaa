// WP.cfg exactly as LinBPQ writes it, read without libconfig: top-level
// groups R0, R1, R2 ... in that order, each setting `name = value;` with a
// value that is a text in quotes without escapes or a whole number in
// decimal (int64 with one L), groups closed by "};", blanks between. That
// is the common case, and reading it by hand takes a fraction of what
// libconfig's parser takes. Whatever else a file holds (comments, escapes,
// a group WP, a gap in the numbers, a setting of another type, anything a
// group cannot be read by) makes this reader decline, and the file is read
// with libconfig, which says what is wrong in its own words.
#ifndef KORVAN_IMPORTERS_BPQ_PLAIN_FORM_H_
#define KORVAN_IMPORTERS_BPQ_PLAIN_FORM_H_

#include <optional>
#include <string_view>
#include <vector>

#include "importers/import_entry.h"

namespace korvan {

// The entries of R1, R2 ..., their texts pointing into text; none when the
// file is not in the plain form above.
std::optional<std::vector<ImportEntry>> readPlainBpqForm(std::string_view text);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_BPQ_PLAIN_FORM_H_
