// JNOS's white-pages files spool/wp/wpages and wpages.new (the entries
// learnt since its last merge), of one form: one entry a line, "call@bbs"
// (JNOS cuts bbs at its first "." and pads the address to 13 bytes), blanks,
// and the Unix time it was last heard of; letters in any case. Blank lines
// are passed over.
#ifndef KORVAN_IMPORTERS_JNOS_READER_H_
#define KORVAN_IMPORTERS_JNOS_READER_H_

#include <istream>

#include "common/status.h"
#include "importers/import_entry.h"

namespace korvan {

// Trouble when the file cannot be read or is not text.
Status readJnosWhitePages(std::istream& in, EntrySink& sink);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_JNOS_READER_H_
