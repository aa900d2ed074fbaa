#include "whitepages/search.h"

#include <cmath>
#include <optional>
#include <string>

#include "errors/run_error.h"
#include "whitepages/whitepages_file.h"

namespace korvan {
namespace {

constexpr int kReplyFileNumber = 1;
constexpr int kCellsPerLine = 6;
constexpr std::size_t kCellWidth = 13;
// Stepping a single-precision position by 1.0 stops being exact here.
constexpr float kRecordCountLimit = 16777216.0f;  // 2^24
constexpr float kFirstVisitedPosition = 2.0f;     // record 1 is never read

enum class AddressChoice { kAt, kTo, kNone };

AddressChoice addressChoiceFor(const Text& commandWord) {
  if (commandWord == "AT") return AddressChoice::kAt;
  if (commandWord == "TO") return AddressChoice::kTo;
  return AddressChoice::kNone;
}

// A current record of the asked-for type; an empty argument takes every
// type, and one of two or more characters none.
bool isSelected(const WhitePagesRecord& record, const Text& argument) {
  if (record.status > kHighestCurrentStatus) return false;
  if (argument.empty()) return true;
  return argument.size() == 1 &&
         upperCaseByte(argument[0]) == upperCaseByte(record.type);
}

// Visits the records from the end of the file toward its start, as the
// single-precision record position dictates: a fractional count may visit a
// record twice and skip its neighbours. Nothing, for a command word other
// than AT and TO that meets a selected record.
std::optional<TallyTable> tallyAddresses(FileTable& files, float recordCount,
                                         AddressChoice choice,
                                         const Text& argument) {
  BackwardRecordReader reader(files);
  TallyTable table;
  const AddressKey blankKey = blankAddressKey();
  for (float v = recordCount; v >= kFirstVisitedPosition; v -= 1.0f) {
    WhitePagesRecord record =
        decodeWhitePagesRecord(reader.record(recordNumberAt(v)));
    if (!isSelected(record, argument)) continue;
    if (choice == AddressChoice::kNone) return std::nullopt;
    AddressKey key = addressKey(choice == AddressChoice::kAt
                                    ? record.atAddress
                                    : record.toAddress);
    if (key != blankKey) table.count(key);
  }
  return table;
}

void writeTable(FileTable& files, const std::vector<TallyEntry>& entries) {
  int column = 0;
  for (const TallyEntry& entry : entries) {
    files.write(kReplyFileNumber, tableCell(entry));
    if (++column == kCellsPerLine) {
      files.write(kReplyFileNumber, kLineEnd);
      column = 0;
    }
  }
  files.write(kReplyFileNumber, kLineEnd);
}

}  // namespace

void searchWhitePages(FileTable& files, const SearchRequest& request,
                      const Text& commandWord, const Text& argument) {
  files.close(kWhitePagesFileNumber);  // the configuration file may be there
  openWhitePagesFile(files, request.whitePagesFilePath);
  float recordCount = whitePagesRecordCount(files);
  if (recordCount >= kRecordCountLimit) raiseError(kErrorOverflow);
  std::optional<TallyTable> table = tallyAddresses(
      files, recordCount, addressChoiceFor(commandWord), argument);
  if (!table) return;
  std::vector<TallyEntry> entries = table->sortedEntries();

  files.closeAll();
  files.open(kReplyFileNumber, request.replyFileName, FileMode::kOutput);
  writeTable(files, entries);
  files.writeLine(kReplyFileNumber, summaryLine(request.callSign,
                                                entries.size(), commandWord,
                                                argument));
  files.close(kReplyFileNumber);
}

std::uint64_t recordNumberAt(float position) {
  float whole = std::floor(position);
  float fraction = position - whole;  // exact for a single-precision value
  auto number = static_cast<std::uint64_t>(whole);
  if (fraction > 0.5f || (fraction == 0.5f && number % 2 == 1)) ++number;
  return number;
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
