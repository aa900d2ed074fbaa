// The listing reply: the tallied addresses as a table of six cells a line,
// then the summary line. The search writes it into the reply file once it
// has closed the white-pages file.
#ifndef KORVAN_WHITEPAGES_LISTING_H_
#define KORVAN_WHITEPAGES_LISTING_H_

#include <cstddef>
#include <vector>

#include "common/text.h"
#include "platform/file_table.h"
#include "whitepages/tally_table.h"

namespace korvan {

// Creates the reply file as the listing's file number, writes the table of
// entries and the summary line, and closes it.
void writeListing(FileTable& files, const Text& replyFileName,
                  const std::vector<TallyEntry>& entries, const Text& summary);

// One cell of the table: the key, then the tally in decimal digits, padded
// with blanks to 13 bytes.
Text tableCell(const TallyEntry& entry);
Text summaryLine(const Text& callSign, std::size_t entryCount,
                 const Text& commandWord, const Text& argument);

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_LISTING_H_
