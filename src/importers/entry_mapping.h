// How an entry of a host becomes a white-pages record, in one place:
//
//   TO address  the call sign, upper case, without its SSID (from the first
//               "-" on); an entry whose call is empty, longer than 6 bytes
//               or holds other than letters and digits is left out.
//   AT address  the first element of the home BBS address (up to the first
//               "."), upper case, cut to 10 bytes: a BBS call, so an entry
//               whose first element is empty, "?" or holds other than
//               letters and digits (CR, Ctrl-Z, FFh, "/EX", ...) is left
//               out, and no imported record carries such bytes.
//   type        B only for a call that is its own home BBS (its first
//               element); otherwise G for an entry the host guessed or
//               learnt from a forwarding header, U for every other user.
//               Never I, H or ?: "*AT I" and "*AT ?" ask for other replies,
//               so a user could never list those types.
//   status      0 when last seen within the given days of the as-of day,
//               34 when older or never known (days 0: every entry current).
#ifndef KORVAN_IMPORTERS_ENTRY_MAPPING_H_
#define KORVAN_IMPORTERS_ENTRY_MAPPING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "importers/civil_date.h"
#include "importers/import_entry.h"
#include "whitepages/record_text.h"
#include "whitepages/whitepages_format.h"

namespace korvan {

inline constexpr std::int64_t kDefaultCurrentDays = 90;
inline constexpr std::uint8_t kCurrentStatus = 0;
inline constexpr std::uint8_t kStaleStatus = kHighestCurrentStatus + 1;
inline constexpr std::int64_t kUnknownTime =
    std::numeric_limits<std::int64_t>::min();

struct MappingSettings {
  std::int64_t asOfDay = 0;  // day number (see civil_date.h)
  std::int64_t days = kDefaultCurrentDays;
};

enum class LeftOutReason {
  kNoCall,
  kCallNotLettersAndDigits,
  kCallTooLong,
  kNoHomeBbs,
  kHomeBbsNotACall,
  kOlderEntry,
  kUnreadable,
};
inline constexpr std::size_t kLeftOutReasonCount = 7;
// "without a call sign", "older entries of a call" and so on.
std::string_view leftOutDescription(LeftOutReason reason);

// An entry as its record carries it.
struct MappedEntry {
  std::int64_t lastSeen = kUnknownTime;
  std::array<char, kToTextWidth> to{};
  std::array<char, kAtTextWidth> at{};
  std::uint8_t toLength = 0;
  std::uint8_t atLength = 0;
  char type = 'U';

  std::string_view toAddress() const {
    return std::string_view(to.data(), toLength);
  }
};

struct Mapping {
  std::optional<MappedEntry> entry;
  LeftOutReason reason = LeftOutReason::kNoCall;  // when there is no entry
  // The call sign without its SSID once it is known to be one (letters and
  // digits), so that an entry left out for its home BBS can be named.
  std::string_view call;
};

Mapping mapEntry(const ImportEntry& entry);

// Inline, as the file's writing asks both once a record.
inline bool isCurrent(std::int64_t lastSeen, const MappingSettings& settings) {
  if (settings.days == 0) return true;
  if (lastSeen == kUnknownTime) return false;
  return settings.asOfDay - dayOfUnixTime(lastSeen) <= settings.days;
}

// The record of a kept entry.
inline RecordImage recordImageFor(const MappedEntry& entry,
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

// The first record of an imported file, never read by a search: status 34,
// no addresses, and after the fields a line of text naming the source.
RecordBuffer importHeaderRecord(std::string_view description);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_ENTRY_MAPPING_H_
