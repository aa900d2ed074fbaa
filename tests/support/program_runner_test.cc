// The program runner itself, with programs every host has: what it gives a
// program on standard input and what it takes from its output and error.
#include "support/program_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace korvan::testing {
namespace {

ProgramResult shell(const std::string& script, const std::string& input) {
  ProgramOptions options;
  options.standardInput = input;
  return runProgram("/bin/sh", {"-c", script}, options);
}

TEST(ProgramRunnerTest, StandardInputReachesTheProgramWhole) {
  // Larger than a pipe holds, so the runner must go on feeding while it
  // drains the output.
  std::string input;
  for (int i = 0; input.size() < 1 << 20; ++i) {
    input += std::to_string(i).append("\n");
  }
  ProgramResult result = shell("cat; echo done >&2", input);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, input);
  EXPECT_EQ(result.standardError, "done\n");
}

TEST(ProgramRunnerTest, InputTheProgramNeverReadsIsDropped) {
  ProgramResult result = shell("exit 3", std::string(1 << 20, 'x'));
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.signal, 0);
}

TEST(ProgramRunnerTest, NoInputIsTheNullDevice) {
  ProgramResult result = shell("readlink /proc/self/fd/0", "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "/dev/null\n");
}

}  // namespace
}  // namespace korvan::testing
