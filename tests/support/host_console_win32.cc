/*
 * Opens the file and hands its handle to a Win32Console that closes it when destroyed.
 */
#include <windows.h>

#include "platform/win32/console_win32.h"
#include "support/host_console.h"

namespace korvan::testing {
namespace {

class FileConsole : public Win32Console {
 public:
  explicit FileConsole(HANDLE handle) : Win32Console(handle), handle_(handle) {}
  ~FileConsole() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<Console> hostConsoleWritingTo(const std::string& path) {
  // FILE_SHARE_READ lets a reader that itself shares writing open the file while the console holds
  // it.
  return std::make_unique<FileConsole>(
      CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace korvan::testing
