/*
 * Opens the file and lends its descriptor to a PosixConsole that also closes it.
 */
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/console_posix.h"
#include "support/host_console.h"

namespace korvan::testing {
namespace {

class FileConsole : public PosixConsole {
 public:
  explicit FileConsole(int fd) : PosixConsole(fd), fd_(fd) {}
  ~FileConsole() override {
    // A failed open leaves -1 here, and then there is nothing to close.
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<Console> hostConsoleWritingTo(const std::string& path) {
  return std::make_unique<FileConsole>(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

}  // namespace korvan::testing
