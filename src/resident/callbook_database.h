// The resident callbook's database: call signs and the names served for
// them, read from a text list or from the FCC ULS EN.dat dump. Call signs
// compare without regard to ASCII letter case; a name is kept as the reply
// serves it, at most 11 bytes.
#ifndef KORVAN_RESIDENT_CALLBOOK_DATABASE_H_
#define KORVAN_RESIDENT_CALLBOOK_DATABASE_H_

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace korvan {

enum class CallbookFormat { kText, kUls };

// The reply's name field holds at most 11 bytes and begins at byte 70, so a
// call sign written at byte 0 may be 70 bytes long.
inline constexpr std::size_t kServedNameLength = 11;
inline constexpr std::size_t kLongestCallSign = 70;

class CallbookDatabase {
 public:
  // Adds an entry, or replaces the entry of the same call sign. The name is
  // cut to kServedNameLength bytes and loses the blanks that cutting leaves
  // at its end. A call sign longer than kLongestCallSign is not added.
  void add(std::string_view callSign, std::string_view name);
  // The name served for a call sign, or nothing for an unknown one.
  std::optional<std::string_view> nameFor(std::string_view callSign) const;
  std::size_t size() const { return size_; }

 private:
  std::string_view keyAt(std::size_t offset) const;
  std::string_view nameAt(std::size_t offset) const;
  // The slot that holds key, or the empty slot where it belongs.
  std::size_t slotFor(std::string_view key) const;
  void grow();

  // The entries one after another, each a length byte and the upper-case
  // call sign, then a length byte and the name: a million entries take
  // little more than their bytes. A replaced entry's bytes stay unused.
  std::string entries_;
  // A hash table with linear probing of entry offsets plus one (0: empty);
  // a power of two in size, never more than half full.
  std::vector<std::size_t> slots_;
  std::size_t size_ = 0;
};

// One line of a database file: an entry, a line that holds none by design
// (a comment, an empty line, another ULS record type), or a malformed line
// with the reason.
struct DatabaseLine {
  enum class Kind { kEntry, kSkipped, kMalformed };
  Kind kind = Kind::kSkipped;
  std::string_view callSign;
  std::string_view name;
  std::string_view problem;
};

// The call sign, blanks or tabs, then the name to the end of the line,
// trimmed. Empty lines and lines that begin with "#" are skipped. In both
// formats a call sign that is not letters and digits, with a "/" prefix or
// suffix allowed, makes the line malformed, and so does a name whose served
// bytes (its first kServedNameLength) are not printable text: a control
// byte (ESC, CR, a tab, NUL...), DEL or FFh. Bytes from 80h to FEh are
// kept, as names in Latin-1 or UTF-8 hold them.
DatabaseLine parseTextLine(std::string_view line);

// An EN record of the ULS dump: fields separated by "|", the call sign in
// field 5, the entity name in field 8, the first name in field 9. The name
// is the first name, or the entity name when the first name is empty.
// Records of other types, empty lines and lines that begin with "#" are
// skipped.
DatabaseLine parseUlsLine(std::string_view line);

using BadLineReport =
    std::function<void(std::size_t lineNumber, std::string_view problem)>;

// What the lines of a database file held, whatever its format: enough to
// tell a file that is no database of the format it was read as.
struct DatabaseLineCounts {
  std::size_t entries = 0;    // lines that gave an entry
  std::size_t malformed = 0;  // lines reported as malformed
  std::size_t filled = 0;     // lines that are not empty
  std::size_t barred = 0;     // lines that hold a "|", as ULS records do
  std::size_t enRecords = 0;  // lines that begin "EN|"

  bool operator==(const DatabaseLineCounts&) const = default;
};

// Every line of input, numbered from 1 and ended by LF (a CR before it is
// dropped). A malformed line goes to report and loading goes on; a call sign
// that occurs again keeps its last entry. counts, when given, is filled in.
CallbookDatabase loadCallbookDatabase(std::istream& input,
                                      CallbookFormat format,
                                      const BadLineReport& report,
                                      DatabaseLineCounts* counts = nullptr);

}  // namespace korvan

#endif  // KORVAN_RESIDENT_CALLBOOK_DATABASE_H_
