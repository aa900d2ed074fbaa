/*
 * Appends a message to the import file while a lock file exists beside it. post takes the lock,
 * appends and removes the lock, in that order; when takeLock fails, the import file is not
 * touched. Each step returns its trouble as text, empty for success, and post passes on the first
 * one it meets.
 */
#include "adapters/mail_drop_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace korvan {
namespace {

constexpr std::chrono::milliseconds kLockPoll(20);

// "mail.in" gives ".", "/mail.in" gives "/" and "/fbb/mail.in" gives "/fbb".
Text directoryOf(const Text& path) {
  std::size_t slash = path.rfind('/');
  if (slash == Text::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

Text trouble(std::string_view what, std::string_view path, int number) {
  Text text(what);
  return text.append(" ").append(path).append(": ").append(
      std::strerror(number));
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

PosixMailDrop::PosixMailDrop(Text importPath,
                             std::chrono::milliseconds lockWait)
    : importPath_(std::move(importPath)),
      lockPath_(directoryOf(importPath_) + "/mail.lck"),
      lockWait_(lockWait) {}

Text PosixMailDrop::post(std::string_view message) {
  Text problem = takeLock();
  if (!problem.empty()) return problem;
  problem = append(message);
  // The lock goes whether or not the append worked, since a lock left behind would make later
  // writers wait out their limit and fail. The append's problem outranks the unlink's.
  if (::unlink(lockPath_.c_str()) != 0 && problem.empty()) {
    problem = trouble("cannot remove the lock file", lockPath_, errno);
  }
  return problem;
}

Text PosixMailDrop::takeLock() {
  auto deadline = std::chrono::steady_clock::now() + lockWait_;
  for (;;) {
    int fd = ::open(lockPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0644);
    if (fd >= 0) {
      ::close(fd);
      return {};
    }
    if (errno != EEXIST) {
      return trouble("cannot create the lock file", lockPath_, errno);
    }
    // Checked after a failed try, so even a limit of 0 gets one attempt. With a limit of 50 ms the
    // tries fall at about 0, 20, 40 and 60 ms, and the last one gives up.
    if (std::chrono::steady_clock::now() >= deadline) {
      return "the lock file " + lockPath_ + " is still there after " +
             std::to_string(lockWait_.count()) +
             " ms; the host holds it, or a writer left it behind";
    }
    std::this_thread::sleep_for(kLockPoll);
  }
}

Text PosixMailDrop::append(std::string_view message) {
  int fd = ::open(importPath_.c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return trouble("cannot open the import file", importPath_, errno);
  struct stat before {};
  // The size must be taken before the first write, as it is where a failed message is cut off.
  // Without it nothing is cut.
  bool sized = ::fstat(fd, &before) == 0;
  Text problem;
  // A device or pipe given as the import file cannot be synced: no fault.
  if (!writeAll(fd, message) || (::fsync(fd) != 0 && errno != EINVAL)) {
    // Built before ftruncate runs, which could change errno.
    problem = trouble("cannot write the import file", importPath_, errno);
    // The half-written message is cut off again; should that fail too, the
    // write's failure is still the one to tell.
    if (sized) {
      [[maybe_unused]] int cut = ::ftruncate(fd, before.st_size);
    }
  }
  if (::close(fd) != 0 && problem.empty()) {
    problem = trouble("cannot write the import file", importPath_, errno);
  }
  return problem;
}

}  // namespace korvan
