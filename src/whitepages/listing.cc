#include "whitepages/listing.h"

#include <array>
#include <string>

#include "common/file_numbers.h"

namespace korvan {
namespace {

constexpr int kCellsPerLine = 6;
constexpr std::size_t kCellWidth = 13;

// The cells in rows of six; the table always ends with a line end, so a
// last full row is followed by an empty line.
void writeTable(FileTable& files, const std::vector<TallyEntry>& entries) {
  int column = 0;
  for (const TallyEntry& entry : entries) {
    files.write(kListingFileNumber, tableCell(entry));
    if (++column == kCellsPerLine) {
      files.write(kListingFileNumber, kLineEnd);
      column = 0;
    }
  }
  files.write(kListingFileNumber, kLineEnd);
}

}  // namespace

void writeListing(FileTable& files, const Text& replyFileName,
                  const std::vector<TallyEntry>& entries, const Text& summary) {
  files.open(kListingFileNumber, replyFileName, FileMode::kOutput);
  writeTable(files, entries);
  files.writeLine(kListingFileNumber, summary);
  files.close(kListingFileNumber);
}

// A tally of a million or more makes the cell longer than 13 bytes: the
// count is never cut.
Text tableCell(const TallyEntry& entry) {
  std::array<char, kAddressKeyWidth> key = addressKeyBytes(entry.key);
  Text cell(key.begin(), key.end());
  cell += std::to_string(entry.tally);
  if (cell.size() < kCellWidth) cell.resize(kCellWidth, kBlank);
  return cell;
}

Text summaryLine(const Text& callSign, std::size_t entryCount,
                 const Text& commandWord, const Text& argument) {
  Text line;
  if (!callSign.empty()) line += callSign + ", ";
  line += "Korvan Found ";
  line += numberItem(static_cast<long long>(entryCount));
  line += " current ";
  if (!argument.empty()) line += " Type (" + argument + ") ";
  line += commandWord;
  line += " addresses as listed ";
  return line;
}

}  // namespace korvan
