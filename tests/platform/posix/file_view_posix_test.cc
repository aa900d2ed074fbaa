#include "platform/posix/file_view_posix.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/posix/file_system_posix.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::TempDir;
using testing::writeFile;

constexpr std::size_t kViewBytes = 4 * FileView::kAlignment;

// A file of kViewBytes bytes, byte i being i mod 251, open for reading.
class FileViewPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    for (std::size_t i = 0; i < kViewBytes; ++i) {
      bytes += static_cast<char>(i % 251);
    }
    writeFile(path_, bytes);
    handle_ = files_.open(path_, FileAccess::kRead);
  }
  void TearDown() override { files_.close(handle_); }

  // The sum of the view's bytes from offset on, read within scanned: false
  // when the scan was cut short.
  static bool summed(const FileView& view, std::size_t offset,
                     std::uint64_t& sum) {
    return view.scanned([&] {
      sum = 0;
      for (std::size_t i = offset; i < kViewBytes; ++i) {
        sum += static_cast<unsigned char>(view.bytes()[i]);
      }
    });
  }

  TempDir dir_;
  std::string path_ = dir_.file("VIEWED.DAT");
  PosixFileSystem files_;
  int handle_ = -1;
};

TEST_F(FileViewPosixTest, AViewHoldsTheFilesBytesFromItsOffset) {
  std::unique_ptr<FileView> view =
      files_.view(handle_, FileView::kAlignment, kViewBytes / 2);
  ASSERT_NE(view, nullptr);
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, kViewBytes / 2 - 1}) {
    EXPECT_EQ(static_cast<unsigned char>(view->bytes()[i]),
              (FileView::kAlignment + i) % 251)
        << "byte " << i;
  }
}

TEST_F(FileViewPosixTest, PagesPastANewEndCutTheScanShortAgainAndAgain) {
  std::unique_ptr<FileView> view = files_.view(handle_, 0, kViewBytes);
  ASSERT_NE(view, nullptr);
  std::uint64_t sum = 0;
  EXPECT_TRUE(summed(*view, 0, sum));
  EXPECT_GT(sum, 0u);
  std::filesystem::resize_file(path_, kViewBytes / 2);
  // Twice in the same thread: a caught fault leaves the next one caught.
  EXPECT_FALSE(summed(*view, 0, sum));
  EXPECT_FALSE(summed(*view, kViewBytes / 2, sum));
  // The pages still within the file are read as before, and a released
  // range is read again from the file.
  view->release(0, kViewBytes);
  EXPECT_EQ(static_cast<unsigned char>(view->bytes()[1000]), 1000 % 251);
}

TEST_F(FileViewPosixTest, EachThreadsScanCatchesItsOwnFault) {
  std::unique_ptr<FileView> view = files_.view(handle_, 0, kViewBytes);
  ASSERT_NE(view, nullptr);
  std::filesystem::resize_file(path_, FileView::kAlignment);
  bool inThread = true;
  std::thread other([&] {
    std::uint64_t sum = 0;
    inThread = summed(*view, 0, sum);
  });
  other.join();
  std::uint64_t sum = 0;
  EXPECT_FALSE(inThread);
  EXPECT_FALSE(summed(*view, 0, sum));
  EXPECT_TRUE(summed(*view, kViewBytes, sum));  // reads nothing
}

// Killed by SIGBUS, or, in a sanitized build, ended by the sanitizer's own
// catcher of the signal, which reports it and aborts or fails; not a normal
// end (0) nor a view refused (2). A cross build's tests run under qemu-user,
// which ends its target with SIGSEGV for a page past the file's end that no
// handler takes.
bool endedByTheFault(int status) {
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    bool emulated = !testing::targetEmulator().empty();
    return signal == SIGBUS || signal == SIGABRT ||
           (emulated && signal == SIGSEGV);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) != 0 &&
         WEXITSTATUS(status) != 2;
}

// A fault outside a scan is no business of the catcher's: it goes where it
// went without it, which here ends the process.
TEST_F(FileViewPosixTest, AFaultOutsideAScanEndsTheProcessByTheSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::unique_ptr<FileView> view = files_.view(handle_, 0, kViewBytes);
        if (view == nullptr) std::exit(2);
        std::filesystem::resize_file(path_, 0);
        volatile char byte = view->bytes()[kViewBytes - 1];
        (void)byte;
        std::exit(0);
      },
      endedByTheFault, "");
}

}  // namespace
}  // namespace korvan
