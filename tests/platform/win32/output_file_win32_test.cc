// A replacement of white pages that a reader holds open. Windows 10 puts
// the new file in place under korvan's readers (they share deleting);
// where the host refuses while the file is open (wine, older Windows), the
// replacement says so once and goes through when the reader closes, or
// gives up after its bound in words that say why. A refusal for any other
// reason is told at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>

#include "platform/tool_services/output_file.h"
#include "platform/tool_services/output_file_host.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/system_calls_win32.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

constexpr std::chrono::seconds kGuard{60};

// The white pages opened as a korvan run opens them, until closed.
class Reader {
 public:
  explicit Reader(const std::string& path)
      : handle_(files_.open(path, FileAccess::kRead)) {}
  ~Reader() { close(); }
  Text bytes() {
    char buffer[64];
    return Text(buffer, files_.readAt(handle_, 0, buffer, sizeof buffer));
  }
  void close() {
    if (handle_ >= 0) files_.close(handle_);
    handle_ = -1;
  }

 private:
  Win32FileSystem files_;
  int handle_;
};

// Which came first: the replacement's notice, or its end.
class FirstEvent {
 public:
  void happen(bool notice) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!first_) first_ = notice;
    changed_.notify_all();
  }
  // True for the notice; fails the test when neither came within the guard.
  bool noticeCameFirst() {
    std::unique_lock<std::mutex> lock(mutex_);
    EXPECT_TRUE(
        changed_.wait_for(lock, kGuard, [&] { return first_.has_value(); }));
    return first_.value_or(false);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<bool> first_;
};

std::unique_ptr<OutputFile> replacementWithNew(const std::string& target,
                                               InUseWait inUse) {
  StatusOr<std::unique_ptr<OutputFile>> start =
      beginReplacement(target, std::move(inUse));
  EXPECT_TRUE(start.isOk()) << start.status().words();
  if (!start.isOk()) return nullptr;
  start.value()->write("new");
  return std::move(start.value());
}

TEST(OutputFileWin32Test, ReplacementGoesThroughWhileKorvanReadsTheFile) {
  TempDir dir;
  std::string target = dir.file("WP.DAT");
  writeFile(target, "old");
  Reader reader(target);
  FirstEvent first;
  Text told;
  InUseWait inUse{kGuard, [&](const Text& words) {
                    told = words;
                    first.happen(true);
                  }};
  std::unique_ptr<OutputFile> out = replacementWithNew(target, inUse);
  ASSERT_TRUE(out);
  std::future<Text> finished = std::async(std::launch::async, [&] {
    Text failure = out->finish().words();
    first.happen(false);
    return failure;
  });
  if (first.noticeCameFirst()) {
    EXPECT_EQ(told, target +
                        " is open in another program: waiting up to 60 s "
                        "for it to be closed");
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(reader.bytes(), "old");
    reader.close();
  } else {
    EXPECT_EQ(reader.bytes(), "old") << "the reader keeps the old file";
  }
  EXPECT_EQ(finished.get(), "");
  EXPECT_EQ(readFile(target), "new");
}

TEST(OutputFileWin32Test, FileHeldPastTheBoundIsKeptAndToldInWords) {
  TempDir dir;
  std::string target = dir.file("WP.DAT");
  writeFile(target, "old");
  // A program that shares reading and writing but not deleting: no host
  // replaces the file under it.
  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  int notices = 0;
  std::unique_ptr<OutputFile> out = replacementWithNew(
      target,
      InUseWait{std::chrono::seconds(1), [&](const Text&) { ++notices; }});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->finish().words(),
            "cannot put the new file in place as " + target +
                ": another program still has it open after 1 s (the old "
                "file is kept; try again once it is closed)");
  EXPECT_EQ(notices, 1);
  out.reset();
  CloseHandle(held);
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left";
}

// Windows refuses to replace a read-only file as it refuses one in use (wine
// replaces it: the refusal is Windows' own error here).
TEST(OutputFileWin32Test, ReadOnlyTargetIsRefusedAtOnceWithoutWaiting) {
  TempDir dir;
  std::string target = dir.file("WP.DAT");
  writeFile(target, "old");
  ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
  int notices = 0;
  std::unique_ptr<OutputFile> out = replacementWithNew(
      target, InUseWait{kGuard, [&](const Text&) { ++notices; }});
  ASSERT_TRUE(out);
  Text failure;
  {
    testing::FailCall<&SystemCalls::moveFile> refused(1, ERROR_ACCESS_DENIED);
    failure = out->finish().words();
    EXPECT_EQ(refused.uses(), 1) << "tried once";
  }
  EXPECT_EQ(failure, "cannot put the new file in place as " + target + ": " +
                         output_host::reason(ERROR_ACCESS_DENIED));
  EXPECT_EQ(notices, 0);
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(readFile(target), "old");
}

}  // namespace
}  // namespace korvan
