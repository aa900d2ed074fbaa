/*
 * Checks how the last entries of an error log are read back and how a logged failure is put into
 * words and run steps. The first two tests go through a temporary directory, the last calls
 * failureMeaning on failures made by hand.
 */
#include "check/error_log_entries.h"

#include <gtest/gtest.h>

#include <string>

#include "common/run_error.h"
#include "errors/error_log.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::TempDir;
using testing::writeFile;

TEST(ErrorLogEntriesTest, TheNewestEntriesComeFirstWithTheirNumbers) {
  TempDir dir;
  std::string log;
  for (int number : {53, 76, 75, 14, 5, 61, 99}) {
    // The empty second argument for 75 must come back as afterConfiguration false, a file name as
    // true.
    log += errorLogEntry(number, number == 75 ? "" : "KORVAN.CFG");
  }
  // This line is no entry: the count stays 7 and 99 is still the newest.
  log += "a line someone added\r\n";
  writeFile(dir.file("ERROR.LOG"), log);
  HostPlatform host;
  ErrorLogTail tail =
      readErrorLogTail(*host.platform().fileSystem, "ERROR.LOG", 5);
  EXPECT_EQ(tail.entries, 7u);
  ASSERT_EQ(tail.newest.size(), 5u);
  // Five of seven are asked for, so 53 and 76, the two oldest, drop out.
  int expected[] = {99, 61, 5, 14, 75};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tail.newest[i].number, expected[i]);
    EXPECT_EQ(tail.newest[i].afterConfiguration, expected[i] != 75);
  }
}

TEST(ErrorLogEntriesTest, AMissingLogRaises53) {
  TempDir dir;
  HostPlatform host;
  try {
    readErrorLogTail(*host.platform().fileSystem, "ERROR.LOG", 5);
    FAIL() << "no failure";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), kErrorFileNotFound);
  }
}

TEST(ErrorLogEntriesTest, MeaningsNameTheStepsThatOpenFiles) {
  struct Case {
    LoggedFailure failure;
    std::vector<RunStep> steps;
  } cases[] = {
      {{76, true}, {RunStep::kWhitePages, RunStep::kReplyFile}},
      {{76, false}, {RunStep::kStaleReply}},
      {{5, true}, {RunStep::kWorkingCopy}},
      {{7, true}, {}},
      {{99, true}, {}},
  };
  // 76 points to different steps before and after the configuration; 7 and 99 have no steps but
  // still need words.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure.number);
    FailureMeaning meaning = failureMeaning(c.failure);
    EXPECT_FALSE(meaning.meaning.empty());
    EXPECT_EQ(meaning.steps, c.steps);
  }
}

}  // namespace
}  // namespace korvan
