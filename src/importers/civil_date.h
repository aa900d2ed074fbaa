// Dates of the proleptic Gregorian calendar as day numbers: day 0 is
// 1970-01-01, the day of Unix second 0.
#ifndef KORVAN_IMPORTERS_CIVIL_DATE_H_
#define KORVAN_IMPORTERS_CIVIL_DATE_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace korvan {

inline constexpr std::int64_t kSecondsPerDay = 86400;

// Nothing when the month or the day does not exist.
std::optional<std::int64_t> dayNumber(int year, int month, int day);
// YYYY-MM-DD.
std::optional<std::int64_t> dayFromIsoDate(std::string_view text);
// The day a Unix time falls on (UTC).
inline std::int64_t dayOfUnixTime(std::int64_t seconds) {
  std::int64_t day = seconds / kSecondsPerDay;
  return seconds % kSecondsPerDay < 0 ? day - 1 : day;
}
Text isoDate(std::int64_t day);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_CIVIL_DATE_H_
