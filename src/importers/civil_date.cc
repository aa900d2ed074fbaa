/*
 * Converts between calendar dates and day numbers with integer arithmetic alone. Both directions
 * count years from March, so the leap day falls at the end of a year, and work in eras of 400
 * years, or 146097 days. Dates are checked before conversion, in dayNumber.
 */
#include "importers/civil_date.h"

#include <cstdio>

namespace korvan {
namespace {

bool isLeapYear(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Howard Hinnant's days_from_civil, over 400-year eras.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February belong to the year before: 1970-01-01 has y 1969, era 4, yoe 369, doy 306
  // and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1, keeping yoe within 0 to 399.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  auto yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Has no overflow check; callers pass four digits at most.
std::optional<int> digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> dayNumber(int year, int month, int day) {
  // The month is tested first because daysInMonth uses it as an index.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) {
    return std::nullopt;
  }
  return daysFromCivil(year, static_cast<unsigned>(month),
                       static_cast<unsigned>(day));
}

std::optional<std::int64_t> dayFromIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  std::optional<int> year = digits(text.substr(0, 4));
  std::optional<int> month = digits(text.substr(5, 2));
  std::optional<int> day = digits(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  return dayNumber(*year, *month, *day);
}

Text isoDate(std::int64_t day) {
  // civil_from_days, the inverse of daysFromCivil.
  day += 719468;
  std::int64_t era = (day >= 0 ? day : day - 146096) / 146097;
  auto doe = static_cast<unsigned>(day - era * 146097);
  // Takes out the leap days so that dividing by 365 gives the year: doe 135080 becomes 134991,
  // year 369.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March as 0, so 10 is January, and the next line moves it to the following year.
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u",
                static_cast<long long>(y), m, d);
  return text;
}

}  // namespace korvan
