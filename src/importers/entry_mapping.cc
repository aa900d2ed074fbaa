#include "importers/entry_mapping.h"

#include <algorithm>

#include "common/text.h"
#include "importers/civil_date.h"

namespace korvan {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether every byte is a letter or digit; a loop the compiler sees whole
// (all_of over the function's address left a call per byte).
bool allLettersOrDigits(std::string_view text) {
  for (char c : text) {
    if (!isAsciiLetterOrDigit(c)) return false;
  }
  return true;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The call sign without its SSID; empty, with the reason, when it cannot be
// a TO address.
std::string_view callOf(std::string_view call, LeftOutReason& reason) {
  call = trimBlanks(call);
  call = call.substr(0, call.find('-'));
  if (call.empty()) {
    reason = LeftOutReason::kNoCall;
  } else if (!allLettersOrDigits(call)) {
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
  homeBbs = trimBlanks(homeBbs);
  std::string_view home =
      homeBbs == "?" ? std::string_view()
                     : trimBlanks(homeBbs.substr(0, homeBbs.find('.')));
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

bool isCurrent(std::int64_t lastSeen, const MappingSettings& settings) {
  if (settings.days == 0) return true;
  if (lastSeen == kUnknownTime) return false;
  return settings.asOfDay - dayOfUnixTime(lastSeen) <= settings.days;
}

RecordImage recordImageFor(const MappedEntry& entry,
                           const MappingSettings& settings) {
  RecordImage image;
  image.type = static_cast<std::uint8_t>(entry.type);
  image.status =
      isCurrent(entry.lastSeen, settings) ? kCurrentStatus : kStaleStatus;
  image.toLength = entry.toLength;
  image.toText = entry.to;
  image.atLength = entry.atLength;
  image.atText = entry.at;
  return image;
}

RecordBuffer importHeaderRecord(std::string_view description) {
  RecordBuffer record{};
  setRecordByte(record, kStatusOffset, kStaleStatus);
  setRecordArea(record, kReadFieldsEnd, kRecordSize - kReadFieldsEnd - 1,
                description);
  return record;
}

}  // namespace korvan
