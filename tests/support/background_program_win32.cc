// The background program on Windows: its standard error read by a thread
// of its own, the program ended by its process handle.
#include <windows.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/background_program.h"
#include "support/program_start_win32.h"

namespace korvan::testing {

// The state shared by the caller and the reader thread. The lock guards standardError and
// errorEnded; outputLimit and process are set before the thread starts and don't change
// afterwards.
struct BackgroundProgram::Running {
  ~Running() {
    // The reader may still use the process handle to terminate the program, so it is joined before
    // the handle is closed.
    if (reader.joinable()) reader.join();
    if (process != nullptr) CloseHandle(process);
  }

  void read(HANDLE pipe) {
    char chunk[1024];
    DWORD got = 0;
    // ReadFile fails once the write ends of the pipe are closed, which is how the thread finishes.
    while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) {
      std::lock_guard<std::mutex> hold(lock);
      standardError.append(chunk, got);
      if (pastOutputLimit(outputLimit, standardError.size())) {
        TerminateProcess(process, 1);
      }
      changed.notify_all();
    }
    CloseHandle(pipe);
    std::lock_guard<std::mutex> hold(lock);
    errorEnded = true;
    changed.notify_all();
  }
  bool ended() { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }
  void end() {
    if (ended()) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    // Reached only if the program was still running, so wait() can tell a forced end from an exit
    // of its own.
    killed = true;
  }

  std::size_t outputLimit = 0;
  HANDLE process = nullptr;
  std::mutex lock;
  std::condition_variable changed;
  std::string standardError;
  bool errorEnded = false;
  bool killed = false;
  std::thread reader;
};

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const ProgramOptions& options)
    : running_(std::make_unique<Running>()) {
  running_->outputLimit = options.outputLimit;
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  HANDLE null = openNullDevice();
  running_->process =
      startProgram(program, arguments, options, {null, null, writeEnd});
  CloseHandle(null);
  // Otherwise the parent's own write end would keep the reader waiting for ever.
  CloseHandle(writeEnd);
  if (running_->process == nullptr) {
    CloseHandle(readEnd);
    throw std::runtime_error("cannot start " + program);
  }
  running_->reader =
      std::thread([r = running_.get(), readEnd] { r->read(readEnd); });
}

// Ending the program first lets the reader run out of input, so that the join in ~Running can
// return.
BackgroundProgram::~BackgroundProgram() { running_->end(); }

int BackgroundProgram::pid() const {
  return static_cast<int>(GetProcessId(running_->process));
}

bool BackgroundProgram::waitForError(std::string_view text, int count,
                                     std::chrono::milliseconds timeout) {
  Running& r = *running_;
  std::unique_lock<std::mutex> hold(r.lock);
  auto there = [&] {
    return countOf(r.standardError, text) >= static_cast<std::size_t>(count);
  };
  // The lock is released while waiting, so the reader can append. The end of standard error also
  // stops the wait, as no more text can come.
  r.changed.wait_for(hold, timeout, [&] { return r.errorEnded || there(); });
  return there();
}

std::string BackgroundProgram::standardError() {
  std::lock_guard<std::mutex> hold(running_->lock);
  return running_->standardError;
}

void BackgroundProgram::signal(int number) {
  if (number != SIGTERM && number != SIGINT && number != 9) {
    throw std::logic_error("Windows has no such signal to send");
  }
  running_->end();
}

bool BackgroundProgram::running() { return !running_->ended(); }

ProgramResult BackgroundProgram::wait(std::chrono::milliseconds timeout) {
  Running& r = *running_;
  ProgramResult result;
  result.exitCode = waitForProgram(r.process, timeout);
  // A forced end is reported in the POSIX way, as signal 9 with exit code -1.
  if (r.killed || result.exitCode == -1) {
    result.exitCode = -1;
    result.signal = 9;
  }
  // Joining first makes the output complete. standardError() takes the lock itself, so it must not
  // be held here.
  if (r.reader.joinable()) r.reader.join();
  result.standardError = standardError();
  return result;
}

}  // namespace korvan::testing
