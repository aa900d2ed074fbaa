/*
 * Loads a callbook, call signs with names, from plain text lines or "|"-separated ULS records and
 * looks names up by call sign. The loader passes each line to the parser of its format; both
 * parsers end in entry(), which checks the call sign and name, and good entries go to add(). The
 * database packs all entries into one string and finds them through an open-addressing hash table
 * of offsets.
 */
#include "resident/callbook_database.h"

#include <algorithm>
#include <array>
#include <functional>

namespace korvan {
namespace {

constexpr std::string_view kSpacing = " \t";
constexpr char kUlsSeparator = '|';
// Field numbers count from 1, so the array index is one less.
constexpr std::size_t kUlsCallSignField = 5;
constexpr std::size_t kUlsEntityNameField = 8;
constexpr std::size_t kUlsFirstNameField = 9;

std::string_view trimSpacing(std::string_view text) {
  std::size_t first = text.find_first_not_of(kSpacing);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(kSpacing);
  return text.substr(first, last - first + 1);
}

DatabaseLine skipped() { return DatabaseLine{}; }

DatabaseLine malformed(std::string_view problem) {
  DatabaseLine line;
  line.kind = DatabaseLine::Kind::kMalformed;
  line.problem = problem;
  return line;
}

// Letters and digits, with a "/" prefix or suffix (or both) allowed:
// Q1ABC, Q1ABC/P, VE3/Q1ABC, VE3/Q1ABC/M.
bool isCallSign(std::string_view text) {
  // "Q1ABC/" fails because the part after the slash is empty, and "A/B/C/D" because it has a
  // fourth part. An empty text fails too.
  constexpr int kMostParts = 3;
  int parts = 0;
  for (;;) {
    std::size_t end = std::min(text.find('/'), text.size());
    std::string_view part = text.substr(0, end);
    if (part.empty() ||
        !std::all_of(part.begin(), part.end(), isAsciiLetterOrDigit))
      return false;
    if (++parts > kMostParts) return false;
    if (end == text.size()) return true;
    text.remove_prefix(end + 1);
  }
}

// A byte a served name may hold: a printable ASCII character, or a byte
// above them but FFh, so that a name in Latin-1 or UTF-8 keeps its letters.
// A control byte (ESC, CR, NUL...), DEL or FFh (telnet's command byte) is
// none.
bool isNameByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte != 0x7F && byte != 0xFF;
}

bool isPrintableName(std::string_view name) {
  // Only the part that add() keeps is checked; a control byte beyond the cut does not reject the
  // line.
  std::string_view served = name.substr(0, kServedNameLength);
  return std::all_of(served.begin(), served.end(), isNameByte);
}

DatabaseLine entry(std::string_view callSign, std::string_view name) {
  if (callSign.size() > kLongestCallSign) {
    return malformed("call sign longer than 70 bytes");
  }
  if (!isCallSign(callSign)) {
    return malformed(
        "not a call sign (letters and digits, with a / prefix or suffix)");
  }
  if (!isPrintableName(name)) {
    return malformed("a name holding a control byte, DEL or FFh");
  }
  DatabaseLine line;
  line.kind = DatabaseLine::Kind::kEntry;
  line.callSign = callSign;
  line.name = name;
  return line;
}

// A ULS record type is two capital letters (EN, HD, AM, ...).
bool isRecordType(std::string_view field) {
  return field.size() == 2 && field[0] >= 'A' && field[0] <= 'Z' &&
         field[1] >= 'A' && field[1] <= 'Z';
}

// The first count fields of a "|"-separated record; fewer when the record
// has fewer.
template <std::size_t count>
std::size_t splitFields(std::string_view record,
                        std::array<std::string_view, count>& fields) {
  // Stops once the array is full, so text after the last wanted field is ignored. A record without
  // a bar gives 1.
  std::size_t found = 0;
  while (found < count) {
    std::size_t end = record.find(kUlsSeparator);
    fields[found++] = record.substr(0, end);
    if (end == std::string_view::npos) break;
    record.remove_prefix(end + 1);
  }
  return found;
}

// Counts what lines look like, whatever format is being parsed: a "#" line counts as filled, and
// an "EN|" line as both barred and an EN record.
void countLine(std::string_view line, DatabaseLineCounts& counts) {
  if (line.empty()) return;
  ++counts.filled;
  if (line.find(kUlsSeparator) != std::string_view::npos) ++counts.barred;
  if (line.starts_with("EN|")) ++counts.enRecords;
}

}  // namespace

// Adds an entry or replaces the one with the same call sign. A replaced entry's bytes stay in
// entries_ with no slot pointing at them.
void CallbookDatabase::add(std::string_view callSign, std::string_view name) {
  if (callSign.size() > kLongestCallSign) return;
  std::string_view served = name.substr(0, kServedNameLength);
  // Blanks are trimmed after the cut, which may itself leave some at the end. A name of blanks
  // alone is stored empty.
  std::size_t last = served.find_last_not_of(kBlank);
  served = served.substr(0, last == std::string_view::npos ? 0 : last + 1);
  // Keeps at least half the slots free, which slotFor needs to end its search: with 16 slots, the
  // check for a ninth entry (18 > 16) grows the table to 32.
  if (2 * (size_ + 1) > slots_.size()) grow();
  Text key = upperCase(callSign);
  std::size_t slot = slotFor(key);
  if (slots_[slot] == 0) ++size_;
  // Slots hold the entry's offset plus 1, so that 0 can mean a free slot. An entry is a length
  // byte, the key, a length byte and the name.
  slots_[slot] = entries_.size() + 1;
  entries_ += static_cast<char>(key.size());
  entries_ += key;
  entries_ += static_cast<char>(served.size());
  entries_ += served;
}

// Letter case does not matter, as add() stores upper-case keys. The returned view points into
// entries_, so a later add() may invalidate it.
std::optional<std::string_view> CallbookDatabase::nameFor(
    std::string_view callSign) const {
  if (slots_.empty()) return std::nullopt;
  std::size_t slot = slotFor(upperCase(callSign));
  if (slots_[slot] == 0) return std::nullopt;
  return nameAt(slots_[slot] - 1);
}

std::string_view CallbookDatabase::keyAt(std::size_t offset) const {
  // Read back as unsigned, or a length above 127 could turn negative.
  auto length = static_cast<unsigned char>(entries_[offset]);
  return std::string_view(entries_).substr(offset + 1, length);
}

std::string_view CallbookDatabase::nameAt(std::size_t offset) const {
  // For Q1ABC at offset 0 the name's length byte is at 0 + 1 + 5 = 6.
  std::size_t nameOffset = offset + 1 + keyAt(offset).size();
  auto length = static_cast<unsigned char>(entries_[nameOffset]);
  return std::string_view(entries_).substr(nameOffset + 1, length);
}

// Returns the slot that holds the key, or the free slot where it belongs. The key must be in upper
// case and the table not empty.
std::size_t CallbookDatabase::slotFor(std::string_view key) const {
  // Works as a mask because grow() keeps the size a power of two.
  std::size_t mask = slots_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(key)&mask;
  while (slots_[slot] != 0 && keyAt(slots_[slot] - 1) != key) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

void CallbookDatabase::grow() {
  // After the swap slots_ is the larger, zeroed table and old holds the offsets to place again;
  // entries_ does not change.
  std::vector<std::size_t> old(std::max<std::size_t>(16, 2 * slots_.size()));
  old.swap(slots_);
  for (std::size_t entry : old) {
    if (entry != 0) slots_[slotFor(keyAt(entry - 1))] = entry;
  }
}

DatabaseLine parseTextLine(std::string_view line) {
  // A "#" after leading blanks is no comment: that line is parsed and fails as a call sign.
  if (!line.empty() && line.front() == '#') return skipped();
  std::string_view rest = trimSpacing(line);
  if (rest.empty()) return skipped();
  std::size_t end = rest.find_first_of(kSpacing);
  if (end == std::string_view::npos)
    return malformed("no name after the call sign");
  return entry(rest.substr(0, end), trimSpacing(rest.substr(end)));
}

DatabaseLine parseUlsLine(std::string_view line) {
  if (line.empty() || line.front() == '#') return skipped();
  // Nine fields suffice, as the first name is the last one used.
  std::array<std::string_view, kUlsFirstNameField> fields;
  std::size_t count = splitFields(line, fields);
  if (count == 1) return malformed("not a |-separated record");
  if (fields[0] != "EN") {
    return isRecordType(fields[0]) ? skipped()
                                   : malformed("unknown record type");
  }
  if (count < kUlsFirstNameField)
    return malformed("EN record with fewer than 9 fields");
  std::string_view callSign = trimSpacing(fields[kUlsCallSignField - 1]);
  if (callSign.empty()) return malformed("EN record without a call sign");
  std::string_view name = trimSpacing(fields[kUlsFirstNameField - 1]);
  // "EN|1|||Q1ABC|||Radio Club|" has an empty ninth field, so the eighth, "Radio Club", becomes
  // the name.
  if (name.empty()) name = trimSpacing(fields[kUlsEntityNameField - 1]);
  if (name.empty()) return malformed("EN record without a name");
  return entry(callSign, name);
}

// A malformed line is reported and loading goes on. When a call sign appears twice the later line
// wins, yet both add to the entries count.
CallbookDatabase loadCallbookDatabase(std::istream& input,
                                      CallbookFormat format,
                                      const BadLineReport& report,
                                      DatabaseLineCounts* counts) {
  auto parse = format == CallbookFormat::kUls ? parseUlsLine : parseTextLine;
  DatabaseLineCounts seen;
  CallbookDatabase database;
  std::string line;
  // Skipped lines are numbered too, so a report gives the line's place in the input.
  for (std::size_t number = 1; std::getline(input, line); ++number) {
    // getline leaves the CR of a CR LF ending, which would otherwise end up in the name.
    if (!line.empty() && line.back() == kCarriageReturn) line.pop_back();
    countLine(line, seen);
    DatabaseLine parsed = parse(line);
    if (parsed.kind == DatabaseLine::Kind::kEntry) {
      ++seen.entries;
      database.add(parsed.callSign, parsed.name);
    } else if (parsed.kind == DatabaseLine::Kind::kMalformed) {
      ++seen.malformed;
      report(number, parsed.problem);
    }
  }
  if (counts != nullptr) *counts = seen;
  return database;
}

}  // namespace korvan
