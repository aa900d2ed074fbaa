/*
 * Carries out file, directory and process requests through systemCalls(), reporting failures as a
 * Status or a fallback value. A string view need not end in a NUL, so paths are copied into a
 * std::string before a system call sees them. The messages come from trouble, which reads errno
 * and so has to run before another call can change it.
 */
#include "platform/posix/host_access_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

Status trouble(std::string_view what, std::string_view path) {
  Text text(what);
  return Status::trouble(
      text.append(" ").append(path).append(": ").append(std::strerror(errno)));
}

}  // namespace

std::unique_ptr<HostAccess> machineHostAccess() {
  return std::make_unique<PosixHostAccess>();
}

std::string_view hostDefaultBbsDirectory() { return "/var/lib/korvan/bbs"; }

Text pathAsGiven(std::string_view text) { return Text(text); }

Text runningProgramPath() {
  char path[PATH_MAX];
  ssize_t got = systemCalls().readlink("/proc/self/exe", path, sizeof path);
  // readlink adds no NUL and cuts a long path without an error, so a result that fills the buffer
  // may be incomplete and gives an empty path.
  if (got <= 0 || static_cast<std::size_t>(got) >= sizeof path) return {};
  return Text(path, static_cast<std::size_t>(got));
}

Status PosixHostAccess::readFile(
    std::string_view path, const std::function<bool(std::string_view)>& take) {
  std::string name(path);
  int fd = systemCalls().open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return trouble("cannot open", path);
  char buffer[16384];
  for (;;) {
    ssize_t got = systemCalls().read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The message is built before close, which could overwrite errno.
      Status problem = trouble("cannot read", path);
      systemCalls().close(fd);
      return problem;
    }
    if (got == 0) break;
    // take sees at most 16384 bytes at a time, in a buffer that the next read overwrites. Its
    // false ends the reading early, and that is still a success.
    if (!take(std::string_view(buffer, static_cast<std::size_t>(got)))) break;
  }
  systemCalls().close(fd);
  return Status::ok();
}

Status PosixHostAccess::removeFile(std::string_view path) {
  std::string name(path);
  if (systemCalls().unlink(name.c_str()) != 0) {
    return trouble("cannot remove", path);
  }
  return Status::ok();
}

Status PosixHostAccess::enterDirectory(std::string_view path) {
  std::string name(path);
  if (systemCalls().chdir(name.c_str()) != 0) {
    return trouble("cannot enter the BBS directory", path);
  }
  return Status::ok();
}

// Joins text only and resolves no links or dots: in /home/bbs, log/a gives /home/bbs/log/a.
// Without a working directory the path comes back as given.
Text PosixHostAccess::absolutePath(std::string_view path) {
  if (!path.empty() && path[0] == '/') return Text(path);
  char here[PATH_MAX];
  if (systemCalls().getcwd(here, sizeof here) == nullptr) return Text(path);
  return Text(here) + "/" + Text(path);
}

// A POSIX host writes the bytes as they are already.
void keepStandardOutputBytes() {}

unsigned long PosixHostAccess::processNumber() {
  return static_cast<unsigned long>(systemCalls().getpid());
}

}  // namespace korvan
