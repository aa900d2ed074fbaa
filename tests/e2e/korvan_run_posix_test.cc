// Whole runs of the built korvan on a POSIX host, started with standard
// streams of the test's making: a console (standard error) that nobody
// reads any more, and none at all.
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
using testing::readFile;
using testing::startProgram;
using testing::waitForProgram;
using testing::writeFile;

class KorvanRunPosixTest : public ::testing::Test {
 protected:
  BbsDirectory dir_;
};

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

TEST_F(KorvanRunPosixTest, ConsoleThatNobodyReadsStillEndsWithCodeZeroAndLogs) {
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
TEST_F(KorvanRunPosixTest, ClosedConsoleIsNeverTakenByAFileOfTheRun) {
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

}  // namespace
}  // namespace korvan
