/*
 * Runs the Win32 file system against real files and compares the BASIC-style error numbers it
 * raises. Failures come from three sources: real conditions such as a missing drive or another
 * handle's hold, a direct call of the mapping function, and system calls made to fail by
 * injection. errorOf turns a raised error into its number and gives 0 when nothing was raised.
 * Bare names such as WP.DAT reach the files of the TempDir, so one must exist before they are
 * opened.
 */
#include "platform/win32/file_system_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "common/run_error.h"
#include "platform/file_table.h"
#include "platform/win32/error_numbers_win32.h"
#include "support/fault_injection.h"
#include "support/run_error_number.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::errorOf;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Another program's hold on a file, with the sharing it grants.
class HeldFile {
 public:
  // OPEN_ALWAYS creates a missing file, so a hold does not depend on the file being there. A
  // sharing of 0 shuts out every other open until the handle is closed.
  HeldFile(const std::string& path, DWORD sharing)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing,
                            nullptr, OPEN_ALWAYS, 0, nullptr)) {}
  ~HeldFile() { CloseHandle(handle_); }
  // A copy would close the same handle a second time.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// The drive prefix is real here: a drive that does not exist is a path
// that does not exist, one that does is used.
TEST(FileSystemWin32Test, DrivePrefixesNameRealDrives) {
  TempDir dir;
  Win32FileSystem fs;
  std::string here = dir.path().string();
  ASSERT_GE(here.size(), 2u);
  ASSERT_EQ(here[1], ':');
  int handle = fs.open(here + "\\ON.DRV", FileAccess::kWrite);
  fs.write(handle, "x");
  fs.close(handle);
  EXPECT_EQ(readFile(dir.file("ON.DRV")), "x");
  DWORD drives = GetLogicalDrives();
  char missing = 0;
  // Bit 0 of the mask stands for A:, so Q: is bit 16 ('Q' - 'A'). The search ends at the first
  // clear bit; if Q: to Y: are all in use, missing stays 0 and the assertion below stops the test.
  for (char letter = 'Q'; letter <= 'Y' && missing == 0; ++letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) missing = letter;
  }
  ASSERT_NE(missing, 0);
  std::string name = std::string(1, missing) + ":\\BBS\\WP.DAT";
  EXPECT_EQ(errorOf([&] { fs.open(name, FileAccess::kRecord); }), 76);
}

// A file another program holds without sharing is 70 for every access; one
// held with sharing opens, and korvan's own hold shares with others.
TEST(FileSystemWin32Test, SharingViolationIs70) {
  TempDir dir;
  writeFile(dir.file("WP.DAT"), "0123456789");
  Win32FileSystem fs;
  {
    HeldFile exclusive(dir.file("WP.DAT"), 0);
    ASSERT_TRUE(exclusive.held());
    for (FileAccess access : {FileAccess::kRead, FileAccess::kWrite,
                              FileAccess::kAppend, FileAccess::kRecord}) {
      // The close sits inside the lambda so that an open which wrongly succeeds does not leave a
      // handle that disturbs the next access.
      EXPECT_EQ(errorOf([&] { fs.close(fs.open("WP.DAT", access)); }), 70)
          << static_cast<int>(access);
    }
    EXPECT_EQ(errorOf([&] { fs.remove("WP.DAT"); }), 70);
  }
  {
    HeldFile shared(dir.file("WP.DAT"), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(shared.held());
    EXPECT_EQ(
        errorOf([&] { fs.close(fs.open("WP.DAT", FileAccess::kRecord)); }), 0);
  }
  int handle = fs.open("WP.DAT", FileAccess::kRecord);
  // The order is now reversed: korvan holds the file first. This open asks for reading and
  // writing, so it succeeds only if korvan's handle granted both.
  HeldFile other(dir.file("WP.DAT"), FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_TRUE(other.held());
  fs.close(handle);
}

TEST(FileSystemWin32Test, WindowsErrorsMapOntoTheFileErrorTable) {
  struct {
    DWORD error;
    int number;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 53},
      {ERROR_PATH_NOT_FOUND, 76},
      {ERROR_INVALID_DRIVE, 76},
      {ERROR_TOO_MANY_OPEN_FILES, 67},
      {ERROR_ACCESS_DENIED, 75},
      {ERROR_SHARING_VIOLATION, 70},
      {ERROR_LOCK_VIOLATION, 70},
      {ERROR_NOT_ENOUGH_MEMORY, 7},
      {ERROR_DISK_FULL, 61},
      {ERROR_HANDLE_DISK_FULL, 61},
      {ERROR_INVALID_NAME, 64},
      {ERROR_FILENAME_EXCED_RANGE, 64},
      {ERROR_CRC, 57},
      {ERROR_NOT_READY, 57},
      {ERROR_WRITE_PROTECT, 75},
      {ERROR_INVALID_FUNCTION, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorNumberForWindowsError(c.error), c.number) << c.error;
  }
}

TEST(FileSystemWin32Test, FullDiskIs61AndNoHandleLeftIs67) {
  TempDir dir;
  Win32FileSystem fs;
  int handle = fs.open("OUT.TXT", FileAccess::kWrite);
  {
    // The failure lives in this block alone, so that the close below runs against the real system
    // calls.
    testing::FailCall<&SystemCalls::writeFile> full(1, ERROR_DISK_FULL);
    EXPECT_EQ(errorOf([&] { fs.write(handle, "x"); }), 61);
  }
  fs.close(handle);
  testing::FailCall<&SystemCalls::createFile> noHandle(
      1, ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_EQ(errorOf([&] { fs.open("OUT.TXT", FileAccess::kRead); }), 67);
}

}  // namespace
}  // namespace korvan
