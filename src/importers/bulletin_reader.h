// WP Update bulletins, as BBSs exchange them: messages whose white-pages
// lines read
//
//   On YYMMDD CALL[/T] @ HOMEBBS zip ZIP NAME QTH...
//
// T is U (entered by the user), G (guessed from mail headers) or I (a BBS);
// a missing T or "?" counts as G. "?" in any field means unknown. The date
// is the day the entry was last valid, YY 80 to 99 meaning 19YY. A line is
// a white-pages line when its first word is "On" and its fourth "@"; every
// other line (headers, R: lines, /EX, text) is passed over.
#ifndef KORVAN_IMPORTERS_BULLETIN_READER_H_
#define KORVAN_IMPORTERS_BULLETIN_READER_H_

#include <istream>

#include "importers/import_entry.h"

namespace korvan {

// Raises ImportError when the file is not text.
void readBulletins(std::istream& in, EntrySink& sink);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_BULLETIN_READER_H_
