// Whole runs of the built korvan, started as the host BBS starts it, in a
// directory of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/program_runner.h"
#include "support/program_start_posix.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::builtProgram;
using testing::errorLogEntry;
using testing::fileExists;
using testing::openNullDevice;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readFile;
using testing::startProgram;
using testing::waitForProgram;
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
  result = dir_.korvanWithArguments({});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_FALSE(fileExists(dir_.file("LO.OUT")));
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
  for (const std::string& tail :
       {everyByte, "@U7 *AT " + everyByte, std::string(100000, '@'),
        "@U7 <" + std::string(100000, 'x'), std::string(100000, ' ')}) {
    ProgramResult result = dir_.korvan(tail);
    EXPECT_EQ(result.exitCode, 0) << tail.size();
    EXPECT_EQ(result.signal, 0) << tail.size();
  }
}

TEST_F(KorvanRunTest, TailPastTheTextLimitIsLoggedAsError14) {
  ProgramResult result = dir_.korvan("@U7 *AT " + std::string(100000, 'A'));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError,
            "Execution Error # 14  Out of string space\n");
  EXPECT_EQ(readFile(dir_.file("ERROR.LOG")), errorLogEntry(14, false));
}

// The wait status of a run whose console (standard error) is a pipe that
// nobody reads any more, as when the host has gone away from its end.
int statusWithConsoleNobodyReads(const BbsDirectory& dir,
                                 const std::string& requestLine) {
  int console[2];
  if (pipe2(console, O_CLOEXEC) != 0) return -1;
  close(console[0]);
  ProgramOptions options = dir.options();
  int devnull = openNullDevice();
  pid_t child = startProgram(builtProgram("korvan"), {requestLine}, options,
                             {devnull, devnull, console[1]});
  close(devnull);
  close(console[1]);
  return waitForProgram(child, std::chrono::seconds(options.timeoutSeconds));
}

TEST_F(KorvanRunTest, ConsoleThatNobodyReadsStillEndsWithCodeZeroAndLogs) {
  struct {
    const char* name;
    const char* config;  // nullptr: no KORVAN.CFG
    std::string requestLine;
    std::optional<std::string> errorLog;  // nothing: no ERROR.LOG
  } cases[] = {
      {"setup-file message", nullptr, "@U7 <NOCALL> *AT U", std::nullopt},
      {"error trap", "\r\nWP.DAT\r\nWP.DAT\r\n\r\n",
       "@U7 *AT " + std::string(40000, 'A'), errorLogEntry(14, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.file("KORVAN.CFG"));
    std::filesystem::remove(dir_.file("ERROR.LOG"));
    if (c.config) writeFile(dir_.file("KORVAN.CFG"), c.config);
    int status = statusWithConsoleNobodyReads(dir_, c.requestLine);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (c.errorLog) {
      EXPECT_EQ(readFile(dir_.file("ERROR.LOG")), *c.errorLog);
    } else {
      EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
    }
  }
}

// A host may start the program with no standard error at all. No file of
// the run may then take its place and receive the console's messages.
TEST_F(KorvanRunTest, ClosedConsoleIsNeverTakenByAFileOfTheRun) {
  writeFile(dir_.file("KORVAN.CFG"), " \r\nWP.DAT\r\nWP.DAT\r\nNote\r\n");
  // The help file's second line is past the text limit: error 14 once the
  // first has been copied into the reply.
  writeFile(dir_.file("KORVAN.REP"), "A\r\n" + std::string(40000, 'x'));
  ProgramOptions options = dir_.options();
  int devnull = openNullDevice();
  pid_t child = startProgram(builtProgram("korvan"), {"@U7 <NOCALL> *AT ?"},
                             options, {devnull, devnull, -1});
  close(devnull);
  int status =
      waitForProgram(child, std::chrono::seconds(options.timeoutSeconds));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(dir_.file("U7.OUT")), "A\r\n");
  EXPECT_EQ(readFile(dir_.file("ERROR.LOG")), errorLogEntry(14));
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

}  // namespace
}  // namespace korvan
