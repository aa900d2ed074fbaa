/*
 * Scans the text once from front to back, building no tree of settings. The helpers share one
 * position, at_, and move it past what they accept; the first thing that does not fit makes them
 * return false, which passes up to read() and turns the whole result into none. There is no
 * backing up, so a reader that has declined is of no further use. Names and texts are views into
 * the caller's text, which must outlive the entries.
 */
#include "importers/bpq_plain_form.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace korvan {
namespace {

constexpr long long kTypeGuessed = 'G';
constexpr long long kTypeInformation = 'I';
// Numbers read here: an int up to the largest libconfig keeps as it is
// (it wraps a larger one), an int64 of up to eighteen digits.
constexpr long long kLargestInt = 2147483647;
// Digit counts are checked before conversion: eighteen digits fit a long long, so std::stoll
// cannot overflow. Ten digits can still exceed kLargestInt, which is compared afterwards.
constexpr std::size_t kIntDigits = 10;
constexpr std::size_t kInt64Digits = 18;
// Settings a group holds at most (LinBPQ writes 15).
constexpr std::size_t kSettingsPerGroup = 32;

// A value as read: a text, or a whole number.
struct PlainValue {
  bool isText = false;
  std::string_view text;
  long long number = 0;
};

class PlainFormReader {
 public:
  explicit PlainFormReader(std::string_view text) : text_(text) {}

  // The loop counter is the number the next group must bear, so a gap, a repeat or another order
  // declines.
  std::optional<std::vector<ImportEntry>> read() {
    std::vector<ImportEntry> entries;
    for (std::uint64_t number = 0;; ++number) {
      skipBlanks();
      if (at_ == text_.size()) break;
      if (!groupName(number) || !assignment() || !expect('{')) return {};
      ImportEntry entry;
      if (!groupBody(entry) || !expect(';')) return {};
      // R0 must pass the same checks as the others, but its entry is dropped.
      if (number > 0) entries.push_back(entry);
    }
    // Blank text declines, while R0 alone gives an empty list, which counts as read.
    if (entries.empty() && !sawControl_) return {};
    return entries;
  }

 private:
  static bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
           c == '_';
  }

  void skipBlanks() {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
  }

  bool expect(char c) {
    skipBlanks();
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // A name that ends where libconfig's own would: the next byte is a blank,
  // "=" or ":".
  std::string_view name() {
    std::size_t start = at_;
    if (at_ == text_.size() || !isNameChar(text_[at_]) || isDigit(text_[at_])) {
      return {};
    }
    while (at_ < text_.size() && isNameChar(text_[at_])) ++at_;
    if (at_ == text_.size()) return {};
    char next = text_[at_];
    if (!isBlank(next) && next != '=' && next != ':') return {};
    return text_.substr(start, at_ - start);
  }

  bool groupName(std::uint64_t number) {
    // Compared as written, so "R01" is not taken for R1; the empty name that name() returns on
    // failure matches no number.
    if (name() != "R" + std::to_string(number)) return false;
    if (number == 0) sawControl_ = true;
    return true;
  }

  bool assignment() {
    skipBlanks();
    if (at_ == text_.size() || (text_[at_] != '=' && text_[at_] != ':')) {
      return false;
    }
    ++at_;
    return true;
  }

  bool quotedText(PlainValue& value) {
    // Steps over the opening quote, which plainValue has already seen.
    std::size_t start = ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      // Unsigned, so that bytes from 0x80 up pass instead of comparing as negative and below 0x20.
      unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == '\\' || c < 0x20 || c == 0x7f) return false;
      ++at_;
    }
    if (at_ == text_.size()) return false;
    value.isText = true;
    value.text = text_.substr(start, at_ - start);
    ++at_;
    return true;
  }

  bool wholeNumber(PlainValue& value) {
    std::size_t start = at_;
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    std::size_t digits = at_ - start;
    // A sign leaves no digits and declines; "0" passes, "007" does not.
    if (digits == 0 || (digits > 1 && text_[start] == '0')) return false;
    bool int64 = at_ < text_.size() && text_[at_] == 'L';
    if (int64) ++at_;
    if (digits > (int64 ? kInt64Digits : kIntDigits)) return false;
    // The number must end here: "0x1F" stops at the "x" and declines.
    if (at_ < text_.size() && !isBlank(text_[at_]) && text_[at_] != ';') {
      return false;
    }
    value.number = std::stoll(std::string(text_.substr(start, digits)));
    // 2147483648 declines, 2147483648L is taken.
    return int64 || value.number <= kLargestInt;
  }

  bool plainValue(PlainValue& value) {
    skipBlanks();
    if (at_ == text_.size()) return false;
    if (text_[at_] == '"') return quotedText(value);
    return wholeNumber(value);
  }

  // The members up to "}", each once (names compared without case, which
  // is stricter than libconfig), the entry's settings taken.
  bool groupBody(ImportEntry& entry) {
    std::string_view seen[kSettingsPerGroup];
    std::size_t count = 0;
    long long type = 0;
    while (true) {
      skipBlanks();
      if (at_ < text_.size() && text_[at_] == '}') break;
      std::string_view member = name();
      // An empty name also covers text that ends before the "}". The count is tested before seen
      // is written, so a 33rd member declines.
      if (member.empty() || count == kSettingsPerGroup) return false;
      for (std::size_t i = 0; i < count; ++i) {
        if (sameWithoutCase(seen[i], member)) return false;
      }
      seen[count++] = member;
      PlainValue value;
      if (!assignment() || !plainValue(value) || !expect(';')) return false;
      if (!take(member, value, entry, type)) return false;
    }
    ++at_;
    // Applied once the members are through; a T of another value, or none, leaves the kind
    // ImportEntry starts with.
    if (type == kTypeInformation) entry.kind = EntryKind::kInformation;
    if (type == kTypeGuessed) entry.kind = EntryKind::kGuessed;
    return true;
  }

  // Takes a setting the entry needs; false when it is of the wrong type.
  static bool take(std::string_view member, const PlainValue& value,
                   ImportEntry& entry, long long& type) {
    if (member == "c" || member == "h") {
      if (!value.isText) return false;
      (member == "c" ? entry.call : entry.homeBbs) = value.text;
    } else if (member == "T" || member == "ls") {
      if (value.isText) return false;
      if (member == "T") type = value.number;
      // An ls of 0 leaves lastSeen unset, as in the libconfig reader.
      if (member == "ls" && value.number != 0) entry.lastSeen = value.number;
    }
    // Other settings are dropped here, though their values had to parse.
    return true;
  }

  static bool sameWithoutCase(std::string_view a, std::string_view b) {
    // Setting bit 0x20 folds "A" (0x41) to "a" (0x61). Among name characters this merges nothing
    // else: digits already have the bit, and "_" becomes 0x7f.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return (x | 0x20) == (y | 0x20); });
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool sawControl_ = false;
};

}  // namespace

std::optional<std::vector<ImportEntry>> readPlainBpqForm(
    std::string_view text) {
  return PlainFormReader(text).read();
}

}  // namespace korvan
