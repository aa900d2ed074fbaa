/*
 * Checks the log lines of the adapters: the UTC stamp that starts a line, the program and call
 * sign after it, and the writing of a line to a stream. The first two tests use fixed times; the
 * last takes the clock before and after, as the writer reads the time itself.
 */
#include "adapters/adapter_log.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/log_lines.h"

namespace korvan {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

system_clock::time_point at(long long secondsSinceEpoch) {
  return system_clock::time_point(seconds(secondsSinceEpoch));
}

TEST(AdapterLogTest, TheTimeStampIsUtcToTheSecond) {
  struct Case {
    long long time;
    const char* stamp;
  } cases[] = {
      {0, "1970-01-01 00:00:00Z"},           // the epoch
      {951782400, "2000-02-29 00:00:00Z"},   // a leap day
      {1798761599, "2026-12-31 23:59:59Z"},  // the last second of a year
      {-86400, "1969-12-31 00:00:00Z"},      // before the epoch
  };
  for (const Case& c : cases) {
    // The 999 ms must be cut off, not rounded up: 1798761599.999 still reads 23:59:59.
    EXPECT_EQ(logTimeStamp(at(c.time) + std::chrono::milliseconds(999)),
              c.stamp)
        << c.time;
  }
}

TEST(AdapterLogTest, ALineNamesTheProgramAndTheCallWhenItIsKnown) {
  EXPECT_EQ(logLine(at(0), "korvan-pg", "Q1ABC", "korvan left no reply"),
            "1970-01-01 00:00:00Z korvan-pg: Q1ABC: korvan left no reply\n");
  EXPECT_EQ(logLine(at(0), "korvan-session", "", "listening on port 8011"),
            "1970-01-01 00:00:00Z korvan-session: listening on port 8011\n");
}

TEST(AdapterLogTest, AWrittenLineCarriesTheTimeItWasWritten) {
  std::ostringstream log;
  Text before = logTimeStamp(system_clock::now());
  writeLogLine(log, "korvan-mail", "Q1ABC", "the reply is queued");
  Text after = logTimeStamp(system_clock::now());
  const std::string line = log.str();
  ASSERT_TRUE(testing::startsWithTimeStamp(line)) << line;
  Text stamp = line.substr(0, before.size());
  // The stamp runs from year to second in fixed widths, so the strings sort as the times do. Equal
  // stamps pass, as all three may fall in one second.
  EXPECT_LE(before, stamp);
  EXPECT_LE(stamp, after);
  EXPECT_EQ(testing::withoutTimeStamps(line),
            "korvan-mail: Q1ABC: the reply is queued\n");
}

}  // namespace
}  // namespace korvan
