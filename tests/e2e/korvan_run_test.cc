// Whole runs of the built korvan, started as the host BBS starts it, in a
// directory of their own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "e2e/cases_left_out.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::BrokenErrorStream;
using testing::builtProgram;
using testing::CasesLeftOut;
using testing::errorLogEntry;
using testing::exitCodeWithErrorStream;
using testing::fileExists;
using testing::hostFacts;
using testing::ProgramResult;
using testing::readFile;
using testing::writeFile;

// The system's own text, written out as the host sees it (an independent
// reading, not the code's).
const std::string kSetupMessage =
    "*** Korvan ERROR *** Bad or missing setup file, have you edited "
    "KORVAN.CFG ?\n";

class KorvanRunTest : public ::testing::Test {
 protected:
  BbsDirectory dir_;
};

TEST_F(KorvanRunTest, MissingOrShortConfigurationGivesTheSetupMessageOnly) {
  struct {
    const char* name;
    const char* config;  // nullptr: no KORVAN.CFG at all
  } cases[] = {
      {"missing", nullptr},
      {"three lines", "\\BBS\\\r\nWP.DAT\r\nWP.DAT\r\n"},
      {"Ctrl-Z after line 3", "\\BBS\\\r\nWP.DAT\r\nWP.DAT\r\n\x1a\r\n"},
      {"LF line ends", "\\BBS\\\nWP.DAT\nWP.DAT\n\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_.file("KORVAN.CFG"));
    if (c.config) writeFile(dir_.file("KORVAN.CFG"), c.config);
    writeFile(dir_.file("U7.OUT"), "stale reply");
    ProgramResult result = dir_.korvan("@U7 <NOCALL> *AT U");
    EXPECT_EQ(result.exitCode, 0) << c.name;
    EXPECT_EQ(result.standardError, kSetupMessage) << c.name;
    EXPECT_EQ(result.standardOutput, "") << c.name;
    EXPECT_FALSE(fileExists(dir_.file("U7.OUT"))) << c.name;
    EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG"))) << c.name;
  }
}

TEST_F(KorvanRunTest, RequestWithoutStarOrAtDeletesTheStaleReplyQuietly) {
  writeFile(dir_.file("U7.OUT"), "stale");
  writeFile(dir_.file("LO.OUT"), "stale");
  ProgramResult result =
      dir_.korvanWithArguments({"@U7", "<NOCALL>", "AT", "U"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_FALSE(fileExists(dir_.file("U7.OUT")));
  EXPECT_TRUE(fileExists(dir_.file("LO.OUT")));
}

// With no arguments at all a POSIX host's korvan runs an empty request line,
// which removes LO.OUT quietly, as always. On Windows, where every host gives
// a request line, only a sysop starts it bare: it shows how to use it and
// runs nothing.
TEST_F(KorvanRunTest, NoArgumentsAtAll) {
  writeFile(dir_.file("LO.OUT"), "stale");
  ProgramResult result = dir_.korvanWithArguments({});
  ProgramResult help = dir_.korvanWithArguments({"--help"});
  if (hostFacts().pathSeparator == "\\") {
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.standardError,
              testing::hostText("korvan: no request line given\n") +
                  help.standardOutput);
    EXPECT_TRUE(fileExists(dir_.file("LO.OUT")));
  } else {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_FALSE(fileExists(dir_.file("LO.OUT")));
  }
  EXPECT_EQ(result.standardOutput, "");
}

// The example in korvan --help, typed as it stands into the host's command
// interpreter (a batch file for cmd, a script for sh), is one request.
TEST_F(KorvanRunTest, TheHelpsExampleWorksAsTyped) {
  if (!testing::targetEmulator().empty()) {
    GTEST_SKIP() << "the host's shell cannot start a cross build's korvan "
                    "by its name: only the runner puts the emulator first";
  }
  dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
  std::string help = dir_.korvanWithArguments({"--help"}).standardOutput;
  std::size_t start = help.find("for example");
  ASSERT_NE(start, std::string::npos) << help;
  start = help.find_first_not_of(" \r\n", help.find('\n', start));
  std::string line =
      help.substr(start, help.find_first_of("\r\n", start) - start);
  ASSERT_EQ(line.rfind("korvan ", 0), 0u) << line;
  testing::ProgramOptions options = dir_.options();
  std::string interpreter;
  std::vector<std::string> arguments;
  if (hostFacts().pathSeparator == "\\") {
    writeFile(dir_.file("TRY.BAT"), "@" + line + "\r\n");
    interpreter = std::getenv("ComSpec");
    arguments = {"/c", "TRY.BAT"};
    options.environment["PATH"] =
        std::string(KORVAN_BUILD_DIR) + ";" + std::getenv("PATH");
  } else {
    ASSERT_TRUE(hostFacts().posixPrograms);
    writeFile(dir_.file("try.sh"), line + "\n");
    interpreter = "/bin/sh";
    arguments = {"try.sh"};
    options.environment["PATH"] =
        std::string(KORVAN_BUILD_DIR) + ":" + std::getenv("PATH");
  }
  ProgramResult result = testing::runProgram(interpreter, arguments, options);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  ASSERT_TRUE(dir_.reply("U7.OUT")) << line;
  EXPECT_NE(dir_.reply("U7.OUT")->find("Q1ABC"), std::string::npos)
      << *dir_.reply("U7.OUT");
}

TEST_F(KorvanRunTest, StaleReplyThatIsADirectoryIsNotTouched) {
  std::filesystem::create_directory(dir_.file("U7.OUT"));
  writeFile(dir_.file("U7.OUT/inside"), "kept");
  ProgramResult result = dir_.korvan("@U7 <NOCALL> AT U");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(readFile(dir_.file("U7.OUT/inside")), "kept");
}

TEST_F(KorvanRunTest, TailOfEveryByteValueNeverCrashesOrHangs) {
  writeFile(dir_.file("KORVAN.CFG"), "\r\nWP.DAT\r\nWP.DAT\r\nNOTE\r\n");
  std::string everyByte;
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  CasesLeftOut leftOut;
  for (const std::string& tail :
       {everyByte, "@U7 *AT " + everyByte, std::string(100000, '@'),
        "@U7 <" + std::string(100000, 'x'), std::string(100000, ' ')}) {
    if (leftOut.leftOut(tail.size() <= hostFacts().longestArgument,
                        std::to_string(tail.size()) + " bytes",
                        "longer than a command line holds")) {
      continue;
    }
    ProgramResult result = dir_.korvan(tail);
    EXPECT_EQ(result.exitCode, 0) << tail.size();
    EXPECT_EQ(result.signal, 0) << tail.size();
  }
  leftOut.report();
}

TEST_F(KorvanRunTest, TailPastTheTextLimitIsLoggedAsError14) {
  if (hostFacts().longestArgument < 100008) {
    GTEST_SKIP() << "this host's command line holds fewer bytes than the "
                    "tail (Windows: 32767 characters)";
  }
  ProgramResult result = dir_.korvan("@U7 *AT " + std::string(100000, 'A'));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError,
            "Execution Error # 14  Out of string space\n");
  EXPECT_EQ(readFile(dir_.file("ERROR.LOG")), errorLogEntry(14, false));
}

TEST_F(KorvanRunTest, BinaryJunkConfigurationEndsCleanly) {
  std::string junk;
  for (int i = 0; i < 70000; ++i)
    junk += static_cast<char>((i * 37 + 11) % 256);
  writeFile(dir_.file("KORVAN.CFG"), junk);
  ProgramResult result = dir_.korvan("@U7 <NOCALL> *AT U");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.signal, 0);
}

// A console (standard error) that nobody reads any more, as when the host
// has gone away from its end: the run still logs and ends with code 0.
TEST_F(KorvanRunTest, ConsoleThatNobodyReadsStillEndsWithCodeZeroAndLogs) {
  struct {
    const char* name;
    const char* config;  // nullptr: no KORVAN.CFG
    std::string requestLine;
    std::optional<std::string> errorLog;  // nothing: no ERROR.LOG
  } cases[] = {
      {"setup-file message", nullptr, "@U7 <NOCALL> *AT U", std::nullopt},
      {"error trap before the setup file", "\r\nWP.DAT\r\nWP.DAT\r\n\r\n",
       "@U7 *AT " + std::string(40000, 'A'), errorLogEntry(14, false)},
      {"error trap after it", " \r\nWP.DAT\r\nWP.DAT\r\nNote\r\n",
       "@NODIR\\U7 <NOCALL> *AT", errorLogEntry(76)},
  };
  CasesLeftOut leftOut;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (leftOut.leftOut(c.requestLine.size() <= hostFacts().longestArgument,
                        c.name, "longer than a command line holds")) {
      continue;
    }
    std::filesystem::remove(dir_.file("KORVAN.CFG"));
    std::filesystem::remove(dir_.file("ERROR.LOG"));
    if (c.config) writeFile(dir_.file("KORVAN.CFG"), c.config);
    EXPECT_EQ(exitCodeWithErrorStream(builtProgram("korvan"), {c.requestLine},
                                      dir_.options(),
                                      BrokenErrorStream::kNobodyReads),
              0);
    if (c.errorLog) {
      EXPECT_EQ(readFile(dir_.file("ERROR.LOG")), *c.errorLog);
    } else {
      EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
    }
  }
  leftOut.report();
}

// A host may start the program with no standard error at all. No file of
// the run may then take its place and receive the console's messages.
TEST_F(KorvanRunTest, NoConsoleAtAllStillAnswersAndLogs) {
  writeFile(dir_.file("KORVAN.CFG"), " \r\nWP.DAT\r\nWP.DAT\r\nNote\r\n");
  // The help file's second line is past the text limit: error 14 once the
  // first has been copied into the reply.
  writeFile(dir_.file("KORVAN.REP"), "A\r\n" + std::string(40000, 'x'));
  EXPECT_EQ(
      exitCodeWithErrorStream(builtProgram("korvan"), {"@U7 <NOCALL> *AT ?"},
                              dir_.options(), BrokenErrorStream::kNone),
      0);
  EXPECT_EQ(readFile(dir_.file("U7.OUT")), "A\r\n");
  EXPECT_EQ(readFile(dir_.file("ERROR.LOG")), errorLogEntry(14));
}

}  // namespace
}  // namespace korvan
