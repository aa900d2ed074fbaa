#include "importers/entry_mapping.h"

#include <algorithm>

#include "importers/civil_date.h"

namespace korvan {
namespace {

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string_view trimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The call sign without its SSID; nothing and the reason when it cannot be
// a TO address.
std::optional<Text> toAddressOf(std::string_view call, LeftOutReason& reason) {
  call = trimBlanks(call);
  call = call.substr(0, call.find('-'));
  Text upper = upperCase(call);
  if (upper.empty()) {
    reason = LeftOutReason::kNoCall;
    return std::nullopt;
  }
  if (!std::all_of(upper.begin(), upper.end(), isLetterOrDigit)) {
    reason = LeftOutReason::kCallNotLettersAndDigits;
    return std::nullopt;
  }
  if (upper.size() > kToTextWidth) {
    reason = LeftOutReason::kCallTooLong;
    return std::nullopt;
  }
  return upper;
}

// The first element of the home BBS address, upper case, not yet cut.
std::optional<Text> homeElementOf(std::string_view homeBbs) {
  homeBbs = trimBlanks(homeBbs);
  if (homeBbs == "?") return std::nullopt;
  Text element = upperCase(trimBlanks(homeBbs.substr(0, homeBbs.find('.'))));
  if (element.empty()) return std::nullopt;
  return element;
}

template <std::size_t N>
std::uint8_t copyInto(std::array<char, N>& area, std::string_view text) {
  std::size_t length = std::min(N, text.size());
  std::copy_n(text.begin(), length, area.begin());
  return static_cast<std::uint8_t>(length);
}

char typeOf(const ImportEntry& entry, const Text& to, const Text& home) {
  if (entry.kind == EntryKind::kBbs || to == home) return 'B';
  if (entry.kind == EntryKind::kGuessed) return 'G';
  return 'U';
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
    case LeftOutReason::kOlderEntry:
      return "older entries of a call";
    case LeftOutReason::kUnreadable:
      return "unreadable";
  }
  return "";
}

Mapping mapEntry(const ImportEntry& entry) {
  Mapping mapping;
  std::optional<Text> to = toAddressOf(entry.call, mapping.reason);
  if (!to) return mapping;
  std::optional<Text> home = homeElementOf(entry.homeBbs);
  if (!home) {
    mapping.reason = LeftOutReason::kNoHomeBbs;
    return mapping;
  }
  MappedEntry& mapped = mapping.entry.emplace();
  mapped.toLength = copyInto(mapped.to, *to);
  mapped.atLength = copyInto(mapped.at, *home);
  mapped.type = typeOf(entry, *to, *home);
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
