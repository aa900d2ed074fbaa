/*
 * Keeps a child program and its standard error in one Running object, driven entirely from the
 * caller's thread. Output is read and the child's end noticed only inside Running::collect(), so a
 * test that calls nothing leaves the pipe unread. The methods poll through it in steps of up to 20
 * ms until their condition or deadline is met.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/background_program.h"
#include "support/program_start_posix.h"

namespace korvan::testing {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

struct BackgroundProgram::Running {
  void collect(int waitMilliseconds);

  std::size_t outputLimit = 0;
  pid_t pid = -1;
  int errorPipe = -1;
  // Set once waitpid has returned the child. From then on the pid may belong to another process,
  // so kill and waitpid are skipped.
  bool ended = false;
  int status = 0;
  std::string standardError;
};

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const ProgramOptions& options)
    : running_(std::make_unique<Running>()) {
  running_->outputLimit = options.outputLimit;
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  int devnull = openNullDevice();
  running_->pid =
      startProgram(program, arguments, options, {devnull, devnull, err[1]});
  close(devnull);
  // With the parent's write end closed, the pipe ends when the last holder on the program's side
  // closes its own.
  close(err[1]);
  running_->errorPipe = err[0];
  fcntl(running_->errorPipe, F_SETFL, O_NONBLOCK);
}

BackgroundProgram::~BackgroundProgram() {
  if (!running_->ended) {
    kill(running_->pid, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie until the test process ends.
    waitpid(running_->pid, nullptr, 0);
  }
  close(running_->errorPipe);
}

int BackgroundProgram::pid() const { return running_->pid; }

// Waits for output at most the given time, then drains the pipe before checking for the end. A
// kill for too much output is usually noticed as an end only by a later call.
void BackgroundProgram::Running::collect(int waitMilliseconds) {
  pollfd entry{errorPipe, POLLIN, 0};
  poll(&entry, 1, waitMilliseconds);
  char chunk[4096];
  ssize_t got;
  while ((got = read(errorPipe, chunk, sizeof chunk)) > 0) {
    standardError.append(chunk, static_cast<std::size_t>(got));
  }
  if (!ended && pastOutputLimit(outputLimit, standardError.size())) {
    kill(pid, SIGKILL);
  }
  if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
}

bool BackgroundProgram::waitForError(std::string_view text, int count,
                                     std::chrono::milliseconds timeout) {
  Running& r = *running_;
  auto until = Clock::now() + timeout;
  for (;;) {
    r.collect(20);
    if (countOf(r.standardError, text) >= static_cast<std::size_t>(count)) {
      return true;
    }
    if (r.ended || Clock::now() > until) {
      // Picks up text written just before the program ended, after the last read.
      r.collect(0);
      return countOf(r.standardError, text) >= static_cast<std::size_t>(count);
    }
  }
}

std::string BackgroundProgram::standardError() {
  running_->collect(0);
  return running_->standardError;
}

void BackgroundProgram::signal(int number) {
  if (!running_->ended) kill(running_->pid, number);
}

bool BackgroundProgram::running() {
  running_->collect(0);
  return !running_->ended;
}

ProgramResult BackgroundProgram::wait(std::chrono::milliseconds timeout) {
  Running& r = *running_;
  auto until = Clock::now() + timeout;
  while (!r.ended && Clock::now() < until) r.collect(20);
  if (!r.ended) {
    kill(r.pid, SIGKILL);
    waitpid(r.pid, &r.status, 0);
    r.ended = true;
  }
  // The status is settled by now; this only fetches the output still in the pipe.
  r.collect(0);
  ProgramResult result;
  takeWaitStatus(r.status, result);
  result.standardError = r.standardError;
  return result;
}

}  // namespace korvan::testing
