// Whole runs of the built korvan on Windows, started with standard handles
// of the test's making: a console (standard error) that nobody reads any
// more, and none at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/program_runner.h"
#include "support/program_start_win32.h"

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

class KorvanRunWin32Test : public ::testing::Test {
 protected:
  BbsDirectory dir_;
};

// The exit code of a run with the given standard error (nullptr: none).
int exitCodeWithConsole(const BbsDirectory& dir, const std::string& requestLine,
                        HANDLE console) {
  ProgramOptions options = dir.options();
  HANDLE null = openNullDevice();
  HANDLE process = startProgram(builtProgram("korvan"), {requestLine}, options,
                                {null, null, console});
  CloseHandle(null);
  if (process == nullptr) return -2;
  int code =
      waitForProgram(process, std::chrono::seconds(options.timeoutSeconds));
  CloseHandle(process);
  return code;
}

// The exit code of a run whose console is a pipe that nobody reads, as when
// the host has gone away from its end.
int exitCodeWithConsoleNobodyReads(const BbsDirectory& dir,
                                   const std::string& requestLine) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return -2;
  CloseHandle(readEnd);
  int code = exitCodeWithConsole(dir, requestLine, writeEnd);
  CloseHandle(writeEnd);
  return code;
}

TEST_F(KorvanRunWin32Test, ConsoleThatNobodyReadsStillEndsWithCodeZeroAndLogs) {
  struct {
    const char* name;
    const char* config;  // nullptr: no KORVAN.CFG
    std::string requestLine;
    std::optional<std::string> errorLog;  // nothing: no ERROR.LOG
  } cases[] = {
      {"setup-file message", nullptr, "@U7 <NOCALL> *AT U", std::nullopt},
      {"error trap", " \r\nWP.DAT\r\nWP.DAT\r\nNote\r\n",
       "@NODIR\\U7 <NOCALL> *AT", errorLogEntry(76)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.file("KORVAN.CFG"));
    std::filesystem::remove(dir_.file("ERROR.LOG"));
    if (c.config) writeFile(dir_.file("KORVAN.CFG"), c.config);
    EXPECT_EQ(exitCodeWithConsoleNobodyReads(dir_, c.requestLine), 0);
    if (c.errorLog) {
      EXPECT_EQ(readFile(dir_.file("ERROR.LOG")), *c.errorLog);
    } else {
      EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
    }
  }
}

// A host may start the program with no standard error at all.
TEST_F(KorvanRunWin32Test, NoConsoleAtAllStillAnswersAndLogs) {
  writeFile(dir_.file("KORVAN.CFG"), " \r\nWP.DAT\r\nWP.DAT\r\nNote\r\n");
  // The help file's second line is past the text limit: error 14 once the
  // first has been copied into the reply.
  writeFile(dir_.file("KORVAN.REP"), "A\r\n" + std::string(40000, 'x'));
  EXPECT_EQ(exitCodeWithConsole(dir_, "@U7 <NOCALL> *AT ?", nullptr), 0);
  EXPECT_EQ(readFile(dir_.file("U7.OUT")), "A\r\n");
  EXPECT_EQ(readFile(dir_.file("ERROR.LOG")), errorLogEntry(14));
}

}  // namespace
}  // namespace korvan
