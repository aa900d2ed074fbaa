// The POSIX side of the program runner, for tests that give a program
// standard streams of their own making (a pipe nobody reads, a terminal, a
// closed console) or leave it running: starting it and waiting for it.
#ifndef KORVAN_TESTS_SUPPORT_PROGRAM_START_POSIX_H_
#define KORVAN_TESTS_SUPPORT_PROGRAM_START_POSIX_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace korvan::testing {

// The descriptors a started program gets as its standard input, output and
// error; -1 leaves that one closed.
struct StandardStreams {
  int input = -1;
  int output = -1;
  int error = -1;
};

// Starts the program with the given standard streams and nothing else open,
// as the host starts it: the default action for SIGPIPE, the options'
// directory, environment and file limit (options.standardInput is not
// used: the streams say what it reads). Returns its process id.
pid_t startProgram(const std::string& program,
                   const std::vector<std::string>& arguments,
                   const ProgramOptions& options,
                   const StandardStreams& streams);

// Waits for the program to end, killing it once the timeout has passed;
// its wait status.
int waitForProgram(pid_t pid, std::chrono::milliseconds timeout);

// A result's exit code and signal from a wait status.
void takeWaitStatus(int status, ProgramResult& result);

// The null device, opened for reading and writing, closed on exec.
int openNullDevice();

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_PROGRAM_START_POSIX_H_
