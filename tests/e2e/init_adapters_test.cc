// A BBS directory made by korvan --init, as the adapters' users meet it:
// "?" (and "WP ?") at korvan-pg and korvan-session gives the sample help,
// which tells them the words they type there, and B leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/signature.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::builtProgram;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TempDir;

// Makes a new BBS directory with korvan --init for each test, then runs an adapter on it and
// compares the output with the sample help in the source tree. The adapter finds the directory
// through KORVAN_BBS. korvan-pg gets the user's words as arguments, one run per request, while
// korvan-session reads a whole conversation from standard input.
const std::string kSampleHelp =
    std::string(KORVAN_SOURCE_DIR) + "/examples/bbs/KORVAN.REP";

class InitAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramOptions options;
    options.directory = scratch_.path().string();
    ProgramResult init =
        runProgram(builtProgram("korvan"), {"--init", bbs()}, options);
    // A fatal failure here keeps the test body from running on a directory that was not made.
    ASSERT_EQ(init.exitCode, 0) << init.standardError;
  }

  std::string bbs() const { return (scratch_.path() / "bbs").string(); }

  ProgramResult adapter(const std::string& program,
                        const std::vector<std::string>& arguments,
                        const std::string& input = "") const {
    ProgramOptions options;
    options.directory = scratch_.path().string();
    options.environment["KORVAN_BBS"] = bbs();
    options.standardInput = input;
    return runProgram(builtProgram(program), arguments, options);
  }

  // The help file's bytes, then the signature line with its own CR LF.
  static std::string helpReply() {
    return readFile(kSampleHelp) + std::string(signatureLine()) + "\r\n";
  }

  TempDir scratch_;
};

TEST_F(InitAdaptersTest,
       PgUsersGetTheSampleHelpForQuestionMarkAndWpQuestionMark) {
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"?"}, {"WP", "?"}, {"h"}}) {
    SCOPED_TRACE(words.back());
    // The user's words follow four leading arguments, so the second round passes Q1ABC-0 0 3616 1
    // WP ?.
    std::vector<std::string> arguments = {"Q1ABC-0", "0", "3616", "1"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    ProgramResult result = adapter("korvan-pg", arguments);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, helpReply());
  }
  // This run has 1 instead of 0 as its second argument, and its word still carries the carriage
  // return.
  ProgramResult leave =
      adapter("korvan-pg", {"Q1ABC-0", "1", "3616", "1", "B\r"});
  EXPECT_EQ(leave.exitCode, 0) << "B leaves, as the help says";
  EXPECT_EQ(leave.standardOutput, "");
}

TEST_F(InitAdaptersTest, SessionUsersGetTheSampleHelpAndLeaveWithB) {
  // The AT after B is there to be ignored: a listing would show the text searched for below.
  ProgramResult session = adapter("korvan-session", {}, "Q1ABC\r?\rB\rAT\r");
  EXPECT_EQ(session.exitCode, 0) << session.standardError;
  std::size_t help = session.standardOutput.find(helpReply());
  EXPECT_NE(help, std::string::npos) << session.standardOutput;
  EXPECT_EQ(session.standardOutput.find("addresses as listed"),
            std::string::npos)
      << "nothing is answered after B";
}

}  // namespace
}  // namespace korvan
