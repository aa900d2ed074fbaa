// korvan --check on Windows with a running callbook on its named pipe: the
// check finds it answering and asks it for the call sign's name. The test
// serves a multiplex id of its own (SAMAPI), the pipe being the user's,
// machine-wide.
#include <gtest/gtest.h>

#include <string>

#include "e2e/check_directory.h"
#include "e2e/running_callbook.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

using testing::hostText;
using testing::KorvanCheckTest;
using testing::ProgramResult;
using testing::RunningCallbook;
using testing::writeFile;

TEST_F(KorvanCheckTest, ARunningCallbookAnswersOnItsPipeAndNamesTheCall) {
  writeWorkingDirectory();
  writeFile(dir_.file("callbook.txt"), "Q1ABC ALMA\n");
  dir_.environment["SAMAPI"] = "&HA6";
  RunningCallbook callbook(dir_, "&HA6");
  ASSERT_TRUE(callbook.serving()) << callbook.standardError();
  ASSERT_TRUE(testing::korvanGetsTheName(dir_, "Q1ABC", "Alma"))
      << callbook.standardError();
  ProgramResult result = dir_.korvanWithArguments({"--check", "q1abc"});
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  EXPECT_NE(result.standardOutput.find("-mux-A6: a resident callbook answers"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_NE(result.standardOutput.find(
                hostText("ok       callbook name for \"Q1ABC\": \"Alma\"\n")),
            std::string::npos)
      << result.standardOutput;
}

}  // namespace
}  // namespace korvan
