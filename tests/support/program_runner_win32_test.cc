// The program runner on Windows, with korvan_runner_probe as the program:
// the words it gets through the command line, its standard streams, its
// environment and directory, and how the runner ends it.
#include "support/program_runner_win32.h"

// shellapi.h (CommandLineToArgvW) needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/scratch_directory.h"

namespace korvan::testing {
namespace {

// Runs the probe in the mode its first argument names; a test that leaves options out gets
// ProgramOptions' own defaults.
ProgramResult probe(const std::vector<std::string>& arguments,
                    const ProgramOptions& options = {}) {
  return runProgram(builtProgram("korvan_runner_probe"), arguments, options);
}

// Cuts at each newline and drops whatever follows the last one, so "a\n\nb" gives "a" and "". An
// empty line stays an entry, which is how the empty word in kWords can be checked.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Words a command line must keep whole: blanks, tabs, quotes and the
// backslashes before them, and the empty word.
const std::vector<std::string> kWords = {
    "@U7 <Q1ABC> *AT U",
    "@U7 <Q1ABC> *AT  B",
    "",
    "plain",
    "tab\there",
    "say \"hi\"",
    "a\\\"b",
    "C:\\dir with blanks\\",
    "C:\\dir\\",
    "\\\\server\\share",
    "\\\"",
    "\"",
    "end\\\\",
    "@NODIR\\U7 <Q1ABC> *AT",
};

TEST(ProgramRunnerWin32Test, CommandLineSplitsBackIntoTheSameWords) {
  // CommandLineToArgvW reads the program name by simpler quoting rules than the words after it, so
  // a plain path takes that place and the words under test start at index 1.
  std::vector<std::string> line = {"C:\\probe.exe"};
  line.insert(line.end(), kWords.begin(), kWords.end());
  int count = 0;
  wchar_t** split =
      CommandLineToArgvW(windowsCommandLine(line).c_str(), &count);
  ASSERT_NE(split, nullptr);
  // The loop below indexes line by count, so a different count has to stop the test here.
  ASSERT_EQ(count, static_cast<int>(line.size()));
  for (int i = 0; i < count; ++i) {
    // Widening char by char is enough because the words are plain ASCII.
    std::wstring expected(line[i].begin(), line[i].end());
    EXPECT_EQ(std::wstring(split[i]), expected) << "word " << i;
  }
  LocalFree(split);
}

TEST(ProgramRunnerWin32Test, EveryArgumentArrivesUnchanged) {
  // The probe takes this first word as its mode and prints only what follows, so the output must
  // equal kWords itself. No word holds a newline, so each one stays a single line.
  std::vector<std::string> arguments = {"arguments"};
  arguments.insert(arguments.end(), kWords.begin(), kWords.end());
  ProgramResult result = probe(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(linesOf(result.standardOutput), kWords);
}

TEST(ProgramRunnerWin32Test, StandardInputReachesTheProgramWhole) {
  // Larger than a pipe holds, so the runner must go on feeding while it
  // drains the output.
  ProgramOptions options;
  // The numbered lines ("0", "1", "2" and so on, up to at least 1,048,576 bytes) all differ, so a
  // lost, repeated or swapped piece shows in the comparison.
  for (int i = 0; options.standardInput.size() < 1 << 20; ++i) {
    options.standardInput += std::to_string(i).append("\n");
  }
  ProgramResult result = probe({"copy"}, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, options.standardInput);
  // The probe writes this only after its read loop ends, so it shows that the program saw the end
  // of its input.
  EXPECT_EQ(result.standardError, "done\n");
}

TEST(ProgramRunnerWin32Test, InputTheProgramNeverReadsIsDropped) {
  ProgramOptions options;
  // The probe exits without reading any of this megabyte; the runner must still report exit code 3
  // and not treat the unread input as a failure.
  options.standardInput = std::string(1 << 20, 'x');
  ProgramResult result = probe({"exit", "3"}, options);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.signal, 0);
}

TEST(ProgramRunnerWin32Test, NoInputIsTheNullDevice) {
  // GetFileType calls NUL a character device; an empty pipe would answer "pipe" here.
  ProgramResult result = probe({"input-type"});
  EXPECT_EQ(result.standardOutput, "character\n");
}

TEST(ProgramRunnerWin32Test, RunsInTheDirectoryWithACleanEnvironment) {
  ScratchDirectory directory("korvan-runner");
  // Set in the test's own process, where a child that inherited the environment would pick it up.
  // It is removed once both runs are over, so that later tests don't see it.
  SetEnvironmentVariableW(L"KORVAN_RUNNER_TEST_LEAK", L"1");
  ProgramOptions options;
  options.directory = directory.path().string();
  options.environment = {{"KORVAN_GIVEN", "a b=c"}};
  ProgramResult environment = probe({"environment"}, options);
  ProgramResult current = probe({"directory"}, options);
  SetEnvironmentVariableW(L"KORVAN_RUNNER_TEST_LEAK", nullptr);

  std::vector<std::string> entries = linesOf(environment.standardOutput);
  // The name is given with its "=", so that "PATH=" does not match an entry such as "PATHEXT=...".
  // The match is case-sensitive.
  auto has = [&](const std::string& start) {
    return std::any_of(
        entries.begin(), entries.end(),
        [&](const std::string& e) { return e.starts_with(start); });
  };
  EXPECT_NE(std::find(entries.begin(), entries.end(), "KORVAN_GIVEN=a b=c"),
            entries.end());
  EXPECT_TRUE(has("PATH="));
  EXPECT_TRUE(has("SystemRoot="));
  EXPECT_FALSE(has("KORVAN_RUNNER_TEST_LEAK="));
  // Compared as paths, so the kind of separator does not matter; at(0) throws if the probe printed
  // no line.
  EXPECT_EQ(std::filesystem::path(linesOf(current.standardOutput).at(0)),
            directory.path());
}

// One way for a run to end, with the limits that bring it about. An outputLimit of 0 also leaves
// out the check on the output's size.
struct EndingCase {
  const char* name;
  std::vector<std::string> arguments;
  int timeoutSeconds;
  std::size_t outputLimit;
  // 0 when the program ends by itself, 9 when the runner ends it, and otherwise the exception's
  // status: 0xC0000005 for an access violation, which is -1073741819 as an int.
  int signal;
};

TEST(ProgramRunnerWin32Test, EndsAsTheProgramEndsOrIsEnded) {
  const EndingCase cases[] = {
      {"its own exit code", {"exit", "70"}, 30, 0, 0},
      {"past its time", {"wait"}, 1, 0, 9},
      {"past its output limit", {"flood"}, 30, 100000, 9},
      {"by an access violation",
       {"crash"},
       30,
       0,
       static_cast<int>(EXCEPTION_ACCESS_VIOLATION)},
  };
  for (const EndingCase& c : cases) {
    ProgramOptions options;
    options.timeoutSeconds = c.timeoutSeconds;
    options.outputLimit = c.outputLimit;
    ProgramResult result = probe(c.arguments, options);
    EXPECT_EQ(result.signal, c.signal) << c.name;
    // Only the first case ends with signal 0, and it asks for 70; a run that was ended has no exit
    // code of its own and reports -1.
    EXPECT_EQ(result.exitCode, c.signal == 0 ? 70 : -1) << c.name;
    if (c.outputLimit > 0) {
      // The output is expected to go past the limit, not to be cut at it: flood writes 1000 bytes
      // at a time, so 100,000 is first exceeded by the 101st write.
      EXPECT_GT(result.standardOutput.size(), c.outputLimit) << c.name;
    }
  }
}

// The process the probe leaves running holds the pipes open; the runner
// still gives what the probe wrote, and the test then ends that process.
TEST(ProgramRunnerWin32Test, AProcessLeftRunningDoesNotHoldTheRunnerUp) {
  ProgramResult result = probe({"leave-running"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  // std::stoul throws on empty text, so the test stops here if no process id came; the newline
  // after the digits merely ends the number.
  ASSERT_FALSE(result.standardOutput.empty());
  DWORD pid = static_cast<DWORD>(std::stoul(result.standardOutput));
  // SYNCHRONIZE is needed for the wait below and PROCESS_TERMINATE for ending the process.
  HANDLE left = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  ASSERT_NE(left, nullptr);
  // A wait of 0 only looks: WAIT_TIMEOUT means the process has not ended. A failure here does not
  // stop the test, so the process, which would sleep forever, is still terminated.
  EXPECT_EQ(WaitForSingleObject(left, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "it was still running";
  TerminateProcess(left, 1);
  CloseHandle(left);
}

// A failed start comes back as an ordinary result with the shell's code for a command not found,
// and the reason on standard error, not as an exception.
TEST(ProgramRunnerWin32Test, AProgramThatCannotStartEndsWith127) {
  ProgramResult result =
      runProgram(builtProgram("no-such-program"), {"x"}, ProgramOptions{});
  EXPECT_EQ(result.exitCode, 127);
  EXPECT_NE(result.standardError.find("cannot start"), std::string::npos);
}

}  // namespace
}  // namespace korvan::testing
