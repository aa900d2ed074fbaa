// korvan-callbook left running on Windows for the end-to-end tests: it
// serves callbook.txt of a BBS directory under one multiplex id, its
// standard error read while it runs, and it is stopped by its process
// handle.
#ifndef KORVAN_TESTS_E2E_RUNNING_CALLBOOK_WIN32_H_
#define KORVAN_TESTS_E2E_RUNNING_CALLBOOK_WIN32_H_

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "e2e/bbs_directory.h"
#include "support/program_runner.h"
#include "support/program_start_win32.h"

namespace korvan::testing {

// Standard error of a program left running, read by a thread of its own.
class ErrorReader {
 public:
  explicit ErrorReader(HANDLE pipe) : thread_([this, pipe] { read(pipe); }) {}
  ~ErrorReader() { thread_.join(); }

  // Waits until the text is there, the stream ends or the time is up.
  bool waitFor(const std::string& text, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, limit, [&] {
      return ended_ || text_.find(text) != std::string::npos;
    }) && text_.find(text) != std::string::npos;
  }
  std::string text() {
    std::lock_guard<std::mutex> hold(lock_);
    return text_;
  }

 private:
  void read(HANDLE pipe) {
    char chunk[1024];
    DWORD got = 0;
    while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) {
      std::lock_guard<std::mutex> hold(lock_);
      text_.append(chunk, got);
      changed_.notify_all();
    }
    CloseHandle(pipe);
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
    changed_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::string text_;
  bool ended_ = false;
  std::thread thread_;
};

// korvan-callbook serving the directory's callbook.txt under one multiplex
// id, stopped by its process handle when the object goes.
class RunningCallbook {
 public:
  RunningCallbook(const BbsDirectory& dir, const std::string& mux) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, nullptr, 0);
    HANDLE null = openNullDevice();
    process_ = startProgram(builtProgram("korvan-callbook"),
                            {"--mux", mux, "--db", "callbook.txt"},
                            dir.options(), {null, null, writeEnd});
    CloseHandle(null);
    CloseHandle(writeEnd);
    errors_ = std::make_unique<ErrorReader>(readEnd);
  }
  ~RunningCallbook() { stop(); }

  bool serving() {
    return process_ != nullptr &&
           errors_->waitFor("serving multiplex id", std::chrono::seconds(20));
  }
  std::string standardError() { return errors_->text(); }
  void stop() {
    if (process_ == nullptr) return;
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
    process_ = nullptr;
  }

 private:
  HANDLE process_ = nullptr;
  std::unique_ptr<ErrorReader> errors_;
};

// Whether a listing of korvan's, run in the directory, names the call
// sign's user within a few runs (its reply is W7.OUT): korvan gives a
// callbook one second to answer, which a callbook just started on a loaded
// machine under wine may not make the first time.
inline bool korvanGetsTheName(const BbsDirectory& dir,
                              const std::string& callSign,
                              const std::string& name) {
  for (int run = 0; run < 10; ++run) {
    dir.korvan("@W7 <" + callSign + "> *AT");
    std::optional<std::string> reply = dir.reply("W7.OUT");
    if (reply && reply->find(name + ",") != std::string::npos) return true;
  }
  return false;
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_RUNNING_CALLBOOK_WIN32_H_
