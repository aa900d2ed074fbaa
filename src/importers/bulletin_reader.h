// WP Update bulletins, as BBSs exchange them: messages whose white-pages
// lines read
//
//   On YYMMDD CALL[/T] @ HOMEBBS zip ZIP NAME QTH...
//
// T is U (entered by the user), G (guessed from mail headers) or I (learnt
// from a forwarding header); a missing T (the lines of a WP server's reply)
// or "?" counts as G. "?" in any field means unknown. The date is the day
// the entry was last valid, YY 80 to 99 meaning 19YY and 00 to 79 20YY. A
// line is a white-pages line when its first word is "On" and its fourth
// "@"; every other line (headers, R: lines, /EX, a WP server's trailer
// "[ From WP @ CALL ]", text) is passed over. A white-pages line that holds
// a control byte is left out and named.
#ifndef KORVAN_IMPORTERS_BULLETIN_READER_H_
#define KORVAN_IMPORTERS_BULLETIN_READER_H_

#include <istream>

#include "common/status.h"
#include "importers/import_entry.h"

namespace korvan {

// Trouble when the file cannot be read or is not text.
Status readBulletins(std::istream& in, EntrySink& sink);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_BULLETIN_READER_H_
