// The built korvan-pg run as FBB and BPQ run a PG program: in the host's PG
// directory, through a link named as users type it, with the call sign,
// level, flags, record and the user's words as arguments and standard input
// at its end. Standard output is what the user receives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "adapters/request_words.h"
#include "e2e/adapter_bbs.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::AdapterBbs;
using testing::builtProgram;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::runProgram;
using testing::TempDir;

const std::string kHintLine = hintText(Conversation::kYes) + "\r\n";

class KorvanPgTest : public ::testing::Test {
 protected:
  KorvanPgTest() {
    std::filesystem::create_directory(dir_.file("pg"));
    testing::linkProgram(builtProgram("korvan-pg"), dir_.file("pg/korvan"));
  }

  ProgramResult pg(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    options.directory = dir_.file("pg");
    options.environment["KORVAN_BBS"] = bbs_.path();
    return runProgram(dir_.file("pg/korvan"), arguments, options);
  }

  AdapterBbs bbs_;
  TempDir dir_;  // the host's PG directory in it
};

TEST_F(KorvanPgTest, EachRequestAtEachLevelGetsKorvansReplyByteForByte) {
  struct Case {
    std::vector<std::string> arguments;
    std::string tail;  // the request korvan answers
    int exitCode;
  } cases[] = {
      {{"Q1ABC-0", "0", "3616", "1", "AT", "U"}, "<Q1ABC> *AT U", 0},
      {{"Q1ABC-0", "0", "3616", "1", "to"}, "<Q1ABC> *TO", 0},
      {{"Q1ABC-0", "0", "3616", "1", "?"}, "<Q1ABC> *AT ?", 0},
      {{"Q1ABC-3", "0", "3616", "1", "i"}, "<Q1ABC> *AT I", 0},
      {{"Q1ABC-0", "1", "3616", "1", "AT", "b\r"}, "<Q1ABC> *AT B", 1},
      {{"Q1ABC-0", "2", "3616", "1", "h\r"}, "<Q1ABC> *AT H", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    ProgramResult result = pg(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardOutput, bbs_.korvanReply(c.tail));
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles()) << "no reply file stays";
  }
}

TEST_F(KorvanPgTest, NoWordsOrOtherWordsGetTheHintAndLeavingEndsIt) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
  } cases[] = {
      {{"Q1ABC-0", "0", "3616", "1"}, 1, kHintLine},
      {{"Q1ABC-0", "0", "3616", "1", "LIST", "ALL"}, 1, kHintLine},
      {{"Q1ABC-0", "1", "3616", "1", "\r"}, 1, kHintLine},
      {{"Q1ABC-0", "0", "3616", "1", "AT", "$(reboot)"}, 1, kHintLine},
      {{"Q1ABC-0", "1", "3616", "1", "bye\r"}, 0, ""},
      {{"Q1ABC-0", "3", "3616", "1", "Q\r"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProgramResult result = pg(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardOutput, c.output);
  }
}

TEST_F(KorvanPgTest, ArgumentsNoHostGivesAreRefusedOnStandardError) {
  std::vector<std::string> cases[] = {
      {},
      {"Q1ABC-0", "0"},
      {"Q1ABC`id`", "0", "3616", "1", "AT"},
      {"--bss", "/tmp"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    ProgramResult result = pg(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError.rfind("korvan-pg: ", 0), 0u);
  }
}

TEST_F(KorvanPgTest, AMissingBbsDirectoryIsToldAndTheUserGetsNothing) {
  ProgramOptions options;
  options.directory = dir_.file("pg");
  options.environment["KORVAN_BBS"] = dir_.file("nowhere");
  ProgramResult result = runProgram(
      dir_.file("pg/korvan"), {"Q1ABC-0", "0", "3616", "1", "AT"}, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_NE(result.standardError.find("cannot enter the BBS directory " +
                                      dir_.file("nowhere")),
            std::string::npos);
}

TEST_F(KorvanPgTest, TheBbsOptionWinsOverTheEnvironment) {
  ProgramOptions options;
  options.directory = dir_.file("pg");
  options.environment["KORVAN_BBS"] = dir_.file("nowhere");
  ProgramResult result = runProgram(
      dir_.file("pg/korvan"),
      {"--bbs", bbs_.path(), "Q1ABC-0", "0", "3616", "1", "AT", "U"}, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, bbs_.korvanReply("<Q1ABC> *AT U"));
}

}  // namespace
}  // namespace korvan
