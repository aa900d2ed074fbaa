#include "importers/entry_mapping.h"

#include <algorithm>

#include "common/text.h"
#include "importers/civil_date.h"

namespace korvan {
namespace {

// What each byte is to an address, looked up once a byte: an address is a
// few bytes, read once an entry, and the lookup costs less than the tests.
enum ByteKind : std::uint8_t { kOtherByte = 0, kLetterOrDigit = 1, kBlank = 2 };
constexpr std::array<std::uint8_t, 256> kByteKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    if (isAsciiLetterOrDigit(static_cast<char>(c))) kinds[c] = kLetterOrDigit;
  }
  kinds[' '] = kinds['\t'] = kBlank;
  return kinds;
}();
std::uint8_t kindOf(char c) { return kByteKinds[static_cast<std::uint8_t>(c)]; }

bool isBlank(char c) { return kindOf(c) == kBlank; }

bool allLettersOrDigits(std::string_view text) {
  std::uint8_t all = kLetterOrDigit;
  for (char c : text) all &= kindOf(c);
  return all == kLetterOrDigit;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The text up to the first stop byte, or all of it: a loop in place, as an
// address is a few bytes long and find's call to memchr cost more than the
// search.
std::string_view upTo(std::string_view text, char stop) {
  std::size_t end = 0;
  while (end < text.size() && text[end] != stop) ++end;
  return text.substr(0, end);
}

// The text up to the first stop byte (or all of it) when that is letters
// and digits alone, as most addresses are: then no blank is there to trim,
// and one pass tells. Empty otherwise, for the rules below to tell why.
std::string_view plainElement(std::string_view text, char stop) {
  std::uint8_t all = kLetterOrDigit;
  std::size_t end = 0;
  for (; end < text.size() && text[end] != stop; ++end)
    all &= kindOf(text[end]);
  return all == kLetterOrDigit ? text.substr(0, end) : std::string_view();
}

// The call sign without its SSID; empty, with the reason, when it cannot be
// a TO address.
std::string_view callOf(std::string_view call, LeftOutReason& reason) {
  std::string_view plain = plainElement(call, '-');
  call = plain.empty() ? upTo(trimBlanks(call), '-') : plain;
  if (call.empty()) {
    reason = LeftOutReason::kNoCall;
  } else if (plain.empty() && !allLettersOrDigits(call)) {
    reason = LeftOutReason::kCallNotLettersAndDigits;
  } else if (call.size() > kToTextWidth) {
    reason = LeftOutReason::kCallTooLong;
  } else {
    return call;
  }
  return {};
}

// The first element of the home BBS address, not yet cut: a BBS call;
// empty, with the reason, when there is none or it is no call.
std::string_view homeElementOf(std::string_view homeBbs,
                               LeftOutReason& reason) {
  if (std::string_view plain = plainElement(homeBbs, '.'); !plain.empty()) {
    return plain;
  }
  homeBbs = trimBlanks(homeBbs);
  std::string_view home =
      homeBbs == "?" ? std::string_view() : trimBlanks(upTo(homeBbs, '.'));
  if (home.empty()) {
    reason = LeftOutReason::kNoHomeBbs;
  } else if (!allLettersOrDigits(home)) {
    reason = LeftOutReason::kHomeBbsNotACall;
  } else {
    return home;
  }
  return {};
}

// Copies as much of the text as the area holds, in upper case.
template <std::size_t N>
std::uint8_t copyUpperCase(std::array<char, N>& area, std::string_view text) {
  std::size_t length = std::min(N, text.size());
  for (std::size_t i = 0; i < length; ++i) area[i] = upperCaseByte(text[i]);
  return static_cast<std::uint8_t>(length);
}

bool sameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return upperCaseByte(x) == upperCaseByte(y);
  });
}

char typeOf(EntryKind kind, std::string_view call, std::string_view home) {
  // Tested before the kind, which it overrides: "ab1cd" at "AB1CD.EU" is B even when the host
  // guessed it.
  if (sameLetters(call, home)) return 'B';
  return kind == EntryKind::kUser ? 'U' : 'G';
}

}  // namespace

std::string_view leftOutDescription(LeftOutReason reason) {
  switch (reason) {
    case LeftOutReason::kNoCall:
      return "without a call sign";
    case LeftOutReason::kCallNotLettersAndDigits:
      return "with a call sign of other than letters and digits";
    case LeftOutReason::kCallTooLong:
      return "with a call sign over 6 bytes";
    case LeftOutReason::kNoHomeBbs:
      return "without a home BBS";
    case LeftOutReason::kHomeBbsNotACall:
      return "with a home BBS of other than letters and digits";
    case LeftOutReason::kOlderEntry:
      return "older entries of a call";
    case LeftOutReason::kUnreadable:
      return "unreadable";
  }
  return "";
}

Mapping mapEntry(const ImportEntry& entry) {
  Mapping mapping;
  std::string_view call = callOf(entry.call, mapping.reason);
  if (call.empty()) return mapping;
  mapping.call = call;
  std::string_view home = homeElementOf(entry.homeBbs, mapping.reason);
  if (home.empty()) return mapping;
  MappedEntry& mapped = mapping.entry.emplace();
  mapped.toLength = copyUpperCase(mapped.to, call);
  mapped.atLength = copyUpperCase(mapped.at, home);
  mapped.type = typeOf(entry.kind, call, home);
  mapped.lastSeen = entry.lastSeen.value_or(kUnknownTime);
  return mapping;
}

RecordBuffer importHeaderRecord(std::string_view description) {
  RecordBuffer record{};
  setRecordByte(record, kStatusOffset, kStaleStatus);
  // The area stops one byte short of the record's end, so the text cannot reach the last byte.
  setRecordArea(record, kReadFieldsEnd, kRecordSize - kReadFieldsEnd - 1,
                description);
  return record;
}

}  // namespace korvan
