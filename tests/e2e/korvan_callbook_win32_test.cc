// korvan with the built korvan-callbook on Windows, where the callbook
// serves a named pipe of its user's: names go into korvan's replies while
// it serves, and the call sign stays once it is stopped. The pipe is the
// user's, machine-wide: each test asks and serves multiplex ids (SAMAPI)
// of its own, so that no other run on this machine meets its callbook.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "e2e/bbs_directory.h"
#include "support/program_runner.h"
#include "support/program_start_win32.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::builtProgram;
using testing::ProgramResult;
using testing::readFile;
using testing::writeFile;

const std::string kCallbook =
    "# fictional users\n"
    "Q1ABC   Alma\n"
    "Q9ZZZ   ZORA\n";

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
    HANDLE null = testing::openNullDevice();
    process_ = testing::startProgram(builtProgram("korvan-callbook"),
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

class KorvanCallbookWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
    writeFile(dir_.file("WP.DAT"), testing::workedExampleFile());
    writeFile(dir_.file("callbook.txt"), kCallbook);
  }

  std::string korvanReply(const std::string& requestLine) {
    ProgramResult result = dir_.korvan(requestLine);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    return readFile(dir_.file("U7.OUT"));
  }

  // Whether korvan gets Zora's name within a few runs: korvan gives a
  // callbook one second to answer, which a callbook just started on a
  // loaded machine under wine may not make the first time.
  bool answersKorvan() {
    for (int run = 0; run < 10; ++run) {
      if (korvanReply("@U7 <Q9ZZZ> *AT").find("Zora,") != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  BbsDirectory dir_;
};

TEST_F(KorvanCallbookWin32Test, NameGoesIntoTheListingAndInformationReply) {
  RunningCallbook callbook(dir_, "&HA7");
  dir_.environment["SAMAPI"] = "&HA7";
  ASSERT_TRUE(callbook.serving()) << callbook.standardError();
  ASSERT_TRUE(answersKorvan()) << callbook.standardError();
  EXPECT_EQ(korvanReply("@U7 <q9zzz> *AT"),
            "Q1BBS  1     Q2BBS  3     \r\n"
            "Zora, Korvan Found  2  current AT addresses as listed \r\n");
  EXPECT_NE(
      korvanReply("@U7 <Q9ZZZ> *AT I").find("\r\nenjoyment and use, Zora\r\n"),
      std::string::npos);
  EXPECT_EQ(korvanReply("@U7 <Q7OTH> *AT"),
            "Q1BBS  1     Q2BBS  3     \r\n"
            "Q7OTH, Korvan Found  2  current AT addresses as listed \r\n")
      << "a call sign the callbook does not know stays";

  callbook.stop();
  EXPECT_NE(
      korvanReply("@U7 <Q9ZZZ> *AT I").find("\r\nenjoyment and use, Q9ZZZ\r\n"),
      std::string::npos)
      << "without the callbook the call sign stays";
}

TEST_F(KorvanCallbookWin32Test, ACallbookUnderAnotherIdIsNotAsked) {
  RunningCallbook callbook(dir_, "&HA8");
  dir_.environment["SAMAPI"] = "&HA9";
  ASSERT_TRUE(callbook.serving()) << callbook.standardError();
  EXPECT_NE(
      korvanReply("@U7 <Q9ZZZ> *AT I").find("\r\nenjoyment and use, Q9ZZZ\r\n"),
      std::string::npos);
}

}  // namespace
}  // namespace korvan
