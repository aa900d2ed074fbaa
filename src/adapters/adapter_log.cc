/*
 * Builds the log lines of the adapters. The text is made in two steps, time stamp first and then
 * the whole line, apart from the clock and the stream, so both steps give the same result for the
 * same arguments; only writeLogLine reads the clock and writes.
 */
#include "adapters/adapter_log.h"

#include <cstdio>

namespace korvan {

Text logTimeStamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // floor rounds towards the past, so a time before 1970 still gets the right day and a time of
  // day that is not negative.
  const sys_days day = floor<days>(when);
  const year_month_day date(day);
  const hh_mm_ss<seconds> time(floor<seconds>(when - day));
  // A stamp with a four-digit year takes 20 characters and the closing NUL.
  char text[32];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02dZ",
      static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
      static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
      static_cast<int>(time.minutes().count()),
      static_cast<int>(time.seconds().count()));
  return text;
}

Text logLine(std::chrono::system_clock::time_point when,
             std::string_view program, std::string_view callSign,
             std::string_view text) {
  Text line = logTimeStamp(when);
  line.append(" ").append(program).append(": ");
  if (!callSign.empty()) line.append(callSign).append(": ");
  return line.append(text).append("\n");
}

void writeLogLine(std::ostream& log, std::string_view program,
                  std::string_view callSign, std::string_view text) {
  // The line is put together before it reaches the stream, so it goes in as one string.
  log << logLine(std::chrono::system_clock::now(), program, callSign, text)
      << std::flush;
}

}  // namespace korvan
