// The fault-injection guard itself: which uses fail, what a failed call
// returns, and that the table is whole again afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "support/fault_injection.h"

namespace korvan::testing {
namespace {

// The errno of each of five stat calls, 0 for one that succeeded.
std::vector<int> fiveStats() {
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    struct stat info;
    // A successful call need not reset errno, so it is cleared before each use.
    errno = 0;
    seen.push_back(systemCalls().stat(".", &info) == 0 ? 0 : errno);
  }
  return seen;
}

// With fromUse 2 and two failures, uses 2 and 3 fail and 4 and 5 pass. failed() then works out 5 -
// 2 + 1 = 4 and caps it at 2; for fromUse 9 it gets -3 and raises it to 0.
TEST(FailCallTest, FailsFromTheNthUseAsOftenAsAsked) {
  struct {
    int fromUse;
    int failures;
    std::vector<int> seen;
  } cases[] = {
      {1, kEveryUse, {EIO, EIO, EIO, EIO, EIO}},
      {3, kEveryUse, {0, 0, EIO, EIO, EIO}},
      {2, 2, {0, EIO, EIO, 0, 0}},
      {1, 0, {0, 0, 0, 0, 0}},
      {9, 1, {0, 0, 0, 0, 0}},
  };
  auto real = systemCalls().stat;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromUse) + " " + std::to_string(c.failures));
    {
      // The inner block ends the guard, so the check after it sees the restored entry.
      FailCall<&SystemCalls::stat> failing(c.fromUse, EIO, c.failures);
      EXPECT_EQ(fiveStats(), c.seen);
      EXPECT_EQ(failing.uses(), 5);
      EXPECT_EQ(failing.failed(), static_cast<int>(std::count(
                                      c.seen.begin(), c.seen.end(), EIO)));
    }
    EXPECT_EQ(systemCalls().stat, real);
  }
}

// Four guards live at once on different entries, each failing with its call's own value: 0, a null
// pointer, SIG_ERR or -1. The real signal and write are not reached.
TEST(FailCallTest, FailedCallsReturnWhatTheSystemWouldAndTouchNothing) {
  FailCall<&SystemCalls::isatty> noTerminal(1, ENOTTY);
  FailCall<&SystemCalls::getenv> unset(1, 0);
  FailCall<&SystemCalls::signal> refused(1, EINVAL);
  FailCall<&SystemCalls::write> diskFull(1, ENOSPC);
  EXPECT_EQ(systemCalls().isatty(STDERR_FILENO), 0);
  EXPECT_EQ(systemCalls().getenv("PATH"), nullptr);
  EXPECT_EQ(systemCalls().signal(SIGPIPE, SIG_DFL), SIG_ERR);
  EXPECT_EQ(systemCalls().write(STDOUT_FILENO, "x", 1), -1);
  EXPECT_EQ(errno, ENOSPC);
}

}  // namespace
}  // namespace korvan::testing
