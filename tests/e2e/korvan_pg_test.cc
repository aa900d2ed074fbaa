// The built korvan-pg run as FBB and BPQ run a PG program: in the host's PG
// directory, through a link named as users type it, with the call sign,
// level, flags, record and the user's words as arguments and standard input
// at its end. Standard output is what the user receives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "adapters/answerer.h"
#include "adapters/request_words.h"
#include "e2e/adapter_bbs.h"
#include "support/log_lines.h"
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
const std::string kUnavailableLine = std::string(kUnavailable) + "\r\n";

class KorvanPgTest : public ::testing::Test {
 protected:
  // FBB's PG directory holds a link to the program; where the host makes
  // none (Windows, where BPQ32 runs it), a copy.
  KorvanPgTest() {
    std::filesystem::create_directory(dir_.file("pg"));
    if (testing::hostFacts().symbolicLinks) {
      program_ = dir_.file("pg/korvan");
      testing::linkProgram(builtProgram("korvan-pg"), program_);
    } else {
      program_ = dir_.file("pg/korvan-pg.exe");
      std::filesystem::copy_file(builtProgram("korvan-pg"), program_);
    }
  }

  ProgramResult pg(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    options.directory = dir_.file("pg");
    options.environment["KORVAN_BBS"] = bbs_.path();
    return runProgram(program_, arguments, options);
  }

  AdapterBbs bbs_;
  TempDir dir_;  // the host's PG directory in it
  std::string program_;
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

// Only the program's name alone opens a conversation: the hosts give each
// line of one to a shell, so words that ask for nothing end it.
TEST_F(KorvanPgTest, NoWordsOpenAConversationOtherWordsAndLeavingEndIt) {
  const std::string kClosingHint = hintText(Conversation::kNo) + "\r\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
  } cases[] = {
      {{"Q1ABC-0", "0", "3616", "1"}, 1, kHintLine},
      {{"Q1ABC-0", "0", "3616", "1", "LIST", "ALL"}, 0, kClosingHint},
      {{"Q1ABC-0", "1", "3616", "1", "\r"}, 0, kClosingHint},
      {{"Q1ABC-0", "2", "3616", "1", "x|id\r"}, 0, kClosingHint},
      {{"Q1ABC-0", "0", "3616", "1", "AT", "$(reboot)"}, 0, kClosingHint},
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

// FBB disconnects a user on any exit code but 0 and 1: arguments a host set
// up wrongly send the user back to the prompt, told, and the sysop why.
TEST_F(KorvanPgTest, ArgumentsNoHostGivesSendTheUserBackToThePrompt) {
  struct Case {
    std::vector<std::string> arguments;
    const char* told;
  } cases[] = {
      {{}, "expected CALL-SSID LEVEL FLAGS RECORD"},
      {{"Q1ABC-0", "0"}, "expected CALL-SSID LEVEL FLAGS RECORD"},
      {{"Q1ABC`id`", "0", "3616", "1", "AT"}, "not a call sign: Q1ABC`id`"},
      {{"Q1ABC-0", "x", "3616", "1", "AT"}, "not a level: x"},
      {{"--bss", "/tmp"}, "unknown option --bss"},
      {{"--bbs"}, "--bbs needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProgramResult result = pg(c.arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, kUnavailableLine);
    EXPECT_TRUE(testing::startsWithTimeStamp(result.standardError))
        << result.standardError;
    EXPECT_EQ(testing::withoutTimeStamps(result.standardError)
                  .rfind(std::string("korvan-pg: ") + c.told, 0),
              0u)
        << result.standardError;
    EXPECT_NE(result.standardError.find("Usage: korvan-pg"), std::string::npos);
  }
}

// Whatever keeps korvan from answering, the user gets one line and goes
// back to the prompt, at any level; the sysop's log has korvan's own words
// and names korvan --check.
TEST_F(KorvanPgTest, WhenKorvanCannotAnswerTheUserIsToldAndTheSysopWhy) {
  for (const AdapterBbs::Breakage& breakage : AdapterBbs::kBreakages()) {
    SCOPED_TRACE(breakage.name);
    AdapterBbs broken;
    breakage.breakIn(broken);
    std::string korvanSaid = broken.korvanConsole("<Q1ABC> *AT U");
    ASSERT_FALSE(korvanSaid.empty());
    for (const char* level : {"0", "1"}) {
      ProgramOptions options;
      options.directory = dir_.file("pg");
      options.environment["KORVAN_BBS"] = broken.path();
      ProgramResult result = runProgram(
          program_, {"Q1ABC-0", level, "3616", "1", "AT", "U\r"}, options);
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.standardOutput, kUnavailableLine);
      EXPECT_EQ(testing::withoutTimeStamps(result.standardError),
                "korvan-pg: Q1ABC: korvan left no reply for AT U: " +
                    korvanSaid + broken.failedStep(breakage) +
                    "; users are told the service is not available (korvan "
                    "--check in the BBS directory tells what to mend)" +
                    testing::hostFacts().textLineEnd);
      EXPECT_FALSE(broken.replyFileLeft());
    }
  }
}

TEST_F(KorvanPgTest, AMissingBbsDirectoryIsToldToTheUserAndTheSysop) {
  ProgramOptions options;
  options.directory = dir_.file("pg");
  options.environment["KORVAN_BBS"] = dir_.file("nowhere");
  ProgramResult result =
      runProgram(program_, {"Q1ABC-0", "0", "3616", "1", "AT"}, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, kUnavailableLine);
  EXPECT_NE(result.standardError.find("cannot enter the BBS directory " +
                                      dir_.file("nowhere")),
            std::string::npos);
  EXPECT_NE(result.standardError.find("korvan --check"), std::string::npos);
  EXPECT_NE(result.standardError.find(
                "(give the BBS directory with --bbs DIR or KORVAN_BBS)"),
            std::string::npos)
      << result.standardError;
}

// The reply with each CR LF as CR alone, as --cr sends it.
std::string withCrAlone(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) {
    text.erase(at + 1, 1);
  }
  return text;
}

// BPQ32 runs a PG program with no options of the sysop's: the options file
// beside the program (its own file, not a link to it) gives them, and the
// command line's win.
class KorvanPgOptionsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::targetEmulator().empty()) {
      GTEST_SKIP() << "a copy of a cross build's korvan-pg runs only through "
                      "the emulator, which the runner puts before built "
                      "programs alone";
    }
  }

  KorvanPgOptionsFileTest() {
    std::filesystem::create_directory(dir_.file("pg"));
    std::filesystem::path built = builtProgram("korvan-pg");
    program_ = dir_.file("pg/" + built.filename().string());
    std::filesystem::copy_file(built, program_);
    optionsFile_ =
        dir_.file("pg") + testing::hostFacts().pathSeparator + "korvan-pg.opt";
  }

  ProgramResult pg(const std::vector<std::string>& arguments,
                   const std::string& environmentBbs = "") {
    ProgramOptions options;
    options.directory = dir_.file("pg");
    if (!environmentBbs.empty()) {
      options.environment["KORVAN_BBS"] = environmentBbs;
    }
    return runProgram(program_, arguments, options);
  }

  AdapterBbs bbs_;
  TempDir dir_;
  std::string program_;
  std::string optionsFile_;
};

TEST_F(KorvanPgOptionsFileTest, ItGivesTheBbsDirectoryAndTheLineEnds) {
  testing::writeFile(optionsFile_, "# korvan-pg for BPQ32\r\n\r\n--bbs " +
                                       bbs_.path() + "\r\n  --cr\r\n");
  ProgramResult result = pg({"Q1ABC-0", "0", "3616", "1", "AT", "U"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput,
            withCrAlone(bbs_.korvanReply("<Q1ABC> *AT U")));
  EXPECT_EQ(result.standardError, "");

  // It wins over KORVAN_BBS; the command line wins over it.
  EXPECT_EQ(pg({"Q1ABC-0", "0", "3616", "1", "AT", "U"}, dir_.file("nowhere"))
                .standardOutput,
            withCrAlone(bbs_.korvanReply("<Q1ABC> *AT U")));
  EXPECT_EQ(pg({"--bbs", dir_.file("nowhere"), "Q1ABC-0", "0", "3616", "1",
                "AT", "U"})
                .standardOutput,
            withCrAlone(kUnavailableLine));
}

TEST_F(KorvanPgOptionsFileTest, ALineThatIsNoOptionLeavesTheFileOut) {
  testing::writeFile(optionsFile_, "--cr\nbbs " + bbs_.path() + "\n");
  ProgramResult result =
      pg({"Q1ABC-0", "0", "3616", "1", "AT", "U"}, bbs_.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, bbs_.korvanReply("<Q1ABC> *AT U"))
      << "no --cr from the file";
  EXPECT_TRUE(testing::startsWithTimeStamp(result.standardError));
  EXPECT_EQ(testing::withoutTimeStamps(result.standardError),
            "korvan-pg: " + optionsFile_ +
                " left out: line 2 is no option (--NAME or --NAME VALUE): "
                "bbs " +
                bbs_.path() + testing::hostFacts().textLineEnd);
}

// cmd's set KORVAN_BBS="C:\BBS" keeps the quotes in the value: on Windows,
// where no name holds one, the path is what stands between them.
TEST_F(KorvanPgOptionsFileTest, KorvanBbsInDoubleQuotesOnWindows) {
  std::string quoted = "\"" + bbs_.path() + "\"";
  ProgramResult result = pg({"Q1ABC-0", "0", "3616", "1", "AT", "U"}, quoted);
  EXPECT_EQ(result.exitCode, 0);
  if (testing::hostFacts().pathSeparator == "\\") {
    EXPECT_EQ(result.standardOutput, bbs_.korvanReply("<Q1ABC> *AT U"));
  } else {
    EXPECT_EQ(result.standardOutput, kUnavailableLine)
        << "a POSIX name may hold quotes: it is taken as it is";
  }
}

// The information reply tells users "WP ?": a leading WP is the BBS command
// it stands before.
TEST_F(KorvanPgTest, ALeadingWpIsTheCommandAfterIt) {
  struct Case {
    std::vector<std::string> words;
    std::string tail;
  } cases[] = {
      {{"WP", "?"}, "<Q1ABC> *AT ?"},
      {{"WP", "AT", "U"}, "<Q1ABC> *AT U"},
      {{"wp", "i"}, "<Q1ABC> *AT I"},
      {{"Wp TO"}, "<Q1ABC> *TO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    std::vector<std::string> arguments = {"Q1ABC-0", "0", "3616", "1"};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    ProgramResult result = pg(arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, bbs_.korvanReply(c.tail));
  }
}

TEST_F(KorvanPgTest, TheBbsOptionWinsOverTheEnvironment) {
  ProgramOptions options;
  options.directory = dir_.file("pg");
  options.environment["KORVAN_BBS"] = dir_.file("nowhere");
  ProgramResult result = runProgram(
      program_, {"--bbs", bbs_.path(), "Q1ABC-0", "0", "3616", "1", "AT", "U"},
      options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, bbs_.korvanReply("<Q1ABC> *AT U"));
}

}  // namespace
}  // namespace korvan
