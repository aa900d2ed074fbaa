// LinBPQ's white-pages file WP.cfg, in libconfig syntax: groups R0, R1, ...
// (at the top level, or inside a group WP), each one entry:
//
//   R1 : { c = "Q1ABC"; n = "John"; T = 85; h = "Q2BBS.#23.GBR.EU";
//          ls = 1766000000L; ... };
//
// c is the call, T the type as a character code (85 U user-entered, 71 G
// guessed from mail headers, 73 I a BBS), h the active home BBS and ls the
// Unix time last seen; the other settings are not needed. R0 is the
// host's control record and holds no entry; reading stops at the first
// missing group, as LinBPQ's own loader does. A file in the form LinBPQ
// writes is read by hand (bpq_plain_form.h); any other with libconfig
// itself, where the build has it, a few top-level settings at a time (see
// libconfig_pieces.h): libconfig looks each new name up among all before
// it, which would make a WP.cfg of many groups take time growing with the
// square of their number. A group WP (no file LinBPQ writes) is read whole.
#ifndef KORVAN_IMPORTERS_BPQ_READER_H_
#define KORVAN_IMPORTERS_BPQ_READER_H_

#include <string_view>

#include "common/status.h"
#include "importers/import_entry.h"

namespace korvan {

// Whether this build can read WP.cfg (it needs libconfig++), and what a
// build without it says.
bool bpqReaderAvailable();
inline constexpr std::string_view kBpqReaderUnavailable =
    "this build of korvan-wp cannot read BPQ files: it was built without "
    "libconfig++ (Debian's libconfig++-dev)";

// Trouble for a file that is not libconfig syntax (naming the line), that
// has no group R0, or when this build cannot read BPQ files. The file in
// the plain form LinBPQ writes is read by hand (see bpq_plain_form.h); any
// other with libconfig.
Status readBpqWhitePages(std::string_view text, EntrySink& sink);

// What readBpqWhitePages does past its 00h check for a file not in the
// plain form: the file read with libconfig.
Status readBpqWhitePagesWithLibconfig(std::string_view text, EntrySink& sink);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_BPQ_READER_H_
