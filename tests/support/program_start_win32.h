// The Windows side of the program runner, for tests that give a program
// standard handles of their own making (a pipe nobody reads, none at all):
// starting it and waiting for it.
#ifndef KORVAN_TESTS_SUPPORT_PROGRAM_START_WIN32_H_
#define KORVAN_TESTS_SUPPORT_PROGRAM_START_WIN32_H_

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace korvan::testing {

// The handles a started program gets as its standard input, output and
// error; nullptr gives it none.
struct StandardHandles {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
};

// Starts the program with the given standard handles as the runner starts
// every program: the options' directory and a clean environment
// (options.standardInput and the limits are not used). Its process handle,
// for the caller to close, or nullptr with GetLastError's code set.
HANDLE startProgram(const std::string& program,
                    const std::vector<std::string>& arguments,
                    const ProgramOptions& options,
                    const StandardHandles& handles);

// Waits for the program to end, terminating it once the timeout has
// passed; its exit code, or -1 when it was terminated.
int waitForProgram(HANDLE process, std::chrono::milliseconds timeout);

// The null device, for reading and writing; the caller closes it.
HANDLE openNullDevice();

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_PROGRAM_START_WIN32_H_
