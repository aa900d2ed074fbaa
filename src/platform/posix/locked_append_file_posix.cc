/*
 * Appends messages to a file under a lock file shared with other writers. append takes the lock,
 * writes and syncs the message, and tries to remove the lock even when the write failed, so that a
 * bad write does not block the next writer. The lock is the lock file's existence, not an open
 * descriptor, so a process that dies holding it leaves it behind.
 */
#include "platform/posix/locked_append_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

constexpr std::chrono::milliseconds kLockPoll(20);

Text trouble(std::string_view what, std::string_view path, int number) {
  Text text(what);
  return text.append(" ").append(path).append(": ").append(
      std::strerror(number));
}

// One write may take only part: if 4 of 10 bytes go, the next round starts at the remaining 6.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = systemCalls().write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

std::unique_ptr<LockedAppendFile> lockedAppendFile(
    Text path, Text lockPath, std::chrono::milliseconds lockWait,
    LockHeldNotice whenHeld) {
  return std::make_unique<PosixLockedAppendFile>(
      std::move(path), std::move(lockPath), lockWait, std::move(whenHeld));
}

PosixLockedAppendFile::PosixLockedAppendFile(Text path, Text lockPath,
                                             std::chrono::milliseconds lockWait,
                                             LockHeldNotice whenHeld)
    : path_(std::move(path)),
      lockPath_(std::move(lockPath)),
      lockWait_(lockWait),
      whenHeld_(std::move(whenHeld)) {}

Status PosixLockedAppendFile::append(std::string_view message) {
  Text problem = takeLock();
  if (!problem.empty()) return Status::trouble(problem);
  problem = appendWhole(message);
  // The first problem is the one reported; a failed removal counts only if the write went well.
  if (systemCalls().unlink(lockPath_.c_str()) != 0 && problem.empty()) {
    problem = trouble("cannot remove the lock file", lockPath_, errno);
  }
  return problem.empty() ? Status::ok() : Status::trouble(problem);
}

Text PosixLockedAppendFile::takeLock() {
  // At least one try is made, even with a wait of 0. With 50 ms the tries come at about 0, 20, 40
  // and 60 ms, and the last one gives up.
  auto deadline = std::chrono::steady_clock::now() + lockWait_;
  for (bool told = false;; told = true) {
    int fd = systemCalls().open(lockPath_.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      systemCalls().close(fd);
      return {};
    }
    if (errno != EEXIST) {
      return trouble("cannot create the lock file", lockPath_, errno);
    }
    // told turns true after the first round, so the notice is given at most once in a call.
    if (!told && whenHeld_) whenHeld_();
    if (std::chrono::steady_clock::now() >= deadline) {
      return "the lock file " + lockPath_ + " is still there after " +
             std::to_string(lockWait_.count()) +
             " ms; the host holds it, or a writer left it behind";
    }
    std::this_thread::sleep_for(kLockPoll);
  }
}

Text PosixLockedAppendFile::appendWhole(std::string_view message) {
  int fd = systemCalls().open(path_.c_str(),
                              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return trouble("cannot open the import file", path_, errno);
  struct stat before {};
  // The size under the lock, to which a failed write is cut back: if 300 of 500 bytes reached a
  // file of 1000, it returns to 1000.
  bool sized = systemCalls().fstat(fd, &before) == 0;
  Text problem;
  // A device or pipe given as the import file cannot be synced: no fault.
  if (!writeAll(fd, message) ||
      (systemCalls().fsync(fd) != 0 && errno != EINVAL)) {
    problem = trouble("cannot write the import file", path_, errno);
    // The half-written message is cut off again; should that fail too, the
    // write's failure is still the one to tell.
    if (sized) systemCalls().ftruncate(fd, before.st_size);
  }
  // close may be the first to report a failed write, so its result counts too.
  if (systemCalls().close(fd) != 0 && problem.empty()) {
    problem = trouble("cannot write the import file", path_, errno);
  }
  return problem;
}

}  // namespace korvan
