/*
 * Runs a child program with its standard error on a pipe and gathers that output in memory. No
 * thread is involved: collect() alone reads the pipe, enforces the output limit and notices the
 * end of the program, so the waiting and querying methods work by calling it. Once ended_ is set
 * the child has been reaped, and its process id must not be used again.
 */
#include "support/background_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/program_start_posix.h"

namespace korvan::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Counts matches that don't overlap: "aa" occurs once in "aaa". The part must not be empty, or the
// search would never advance.
std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const ProgramOptions& options)
    : outputLimit_(options.outputLimit) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  int devnull = openNullDevice();
  pid_ = startProgram(program, arguments, options, {devnull, devnull, err[1]});
  close(devnull);
  // The child holds its own copy; while this one stayed open, the pipe would never report its end.
  close(err[1]);
  errorPipe_ = err[0];
  // Lets the read loop in collect() stop at an empty pipe instead of blocking.
  fcntl(errorPipe_, F_SETFL, O_NONBLOCK);
}

BackgroundProgram::~BackgroundProgram() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(errorPipe_);
}

void BackgroundProgram::collect(int waitMilliseconds) {
  pollfd entry{errorPipe_, POLLIN, 0};
  poll(&entry, 1, waitMilliseconds);
  char chunk[4096];
  ssize_t got;
  while ((got = read(errorPipe_, chunk, sizeof chunk)) > 0) {
    standardError_.append(chunk, static_cast<std::size_t>(got));
  }
  if (!ended_ && pastOutputLimit(outputLimit_, standardError_.size())) {
    kill(pid_, SIGKILL);
  }
  // Reaps without blocking. The child may have written between the last read and its end, so
  // callers collect once more after seeing ended_.
  if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
}

bool BackgroundProgram::waitForError(std::string_view text, int count,
                                     std::chrono::milliseconds timeout) {
  auto until = Clock::now() + timeout;
  for (;;) {
    collect(20);
    if (occurrences(standardError_, text) >= static_cast<std::size_t>(count)) {
      return true;
    }
    if (ended_ || Clock::now() > until) {
      collect(0);
      return occurrences(standardError_, text) >=
             static_cast<std::size_t>(count);
    }
  }
}

const std::string& BackgroundProgram::standardError() {
  collect(0);
  return standardError_;
}

void BackgroundProgram::signal(int number) {
  if (!ended_) kill(pid_, number);
}

bool BackgroundProgram::running() {
  collect(0);
  return !ended_;
}

ProgramResult BackgroundProgram::wait(std::chrono::milliseconds timeout) {
  auto until = Clock::now() + timeout;
  while (!ended_ && Clock::now() < until) collect(20);
  if (!ended_) {
    kill(pid_, SIGKILL);
    // SIGKILL can't be caught, so this blocking wait is short and yields the status used below.
    waitpid(pid_, &status_, 0);
    ended_ = true;
  }
  collect(0);
  ProgramResult result;
  takeWaitStatus(status_, result);
  result.standardError = standardError_;
  return result;
}

}  // namespace korvan::testing
