// The output files' primitives on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/dos_names_posix.h"
#include "platform/posix/new_file_mode_posix.h"
#include "platform/posix/system_calls_posix.h"
#include "platform/tool_services/output_file.h"
#include "platform/tool_services/output_file_host.h"

namespace korvan {
namespace output_host {
namespace {

// The mode the new file gets: the replaced file's, or a new file's.
mode_t modeFor(const std::string& target) {
  // stat follows links, so a target that is a link to a regular file yields that file's mode. The
  // mask drops the type bits and keeps permissions, set-id and sticky bits: 0100640 becomes 0640.
  struct stat info;
  if (systemCalls().stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    return info.st_mode & 07777;
  }
  return newFileMode();
}

}  // namespace

Handle standardOutput() { return STDOUT_FILENO; }

// Returns 0 or the errno of the failed write. A short write advances bytes and shrinks size, so
// the next round sends only the rest; an interrupted write is retried with nothing advanced.
Error writeAll(Handle handle, const char* bytes, std::size_t size) {
  int fd = static_cast<int>(handle);
  while (size > 0) {
    ssize_t done = systemCalls().write(fd, bytes, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return static_cast<Error>(errno);
    }
    // A write that takes nothing sets no errno and would repeat for ever, so it is reported as an
    // I/O error.
    if (done == 0) return EIO;
    bytes += done;
    size -= static_cast<std::size_t>(done);
  }
  return 0;
}

Error close(Handle handle) {
  return systemCalls().close(static_cast<int>(handle)) == 0
             ? 0
             : static_cast<Error>(errno);
}

Error rename(const std::string& temporary, const std::string& target) {
  return systemCalls().rename(temporary.c_str(), target.c_str()) == 0
             ? 0
             : static_cast<Error>(errno);
}

void remove(const std::string& temporary) {
  systemCalls().unlink(temporary.c_str());
}

bool refusedWhileInUse(Error, const std::string&) { return false; }

Text reason(Error error) { return std::strerror(static_cast<int>(error)); }

PathKind pathKind(const std::string& path) {
  struct stat info;
  if (systemCalls().stat(path.c_str(), &info) != 0) return PathKind::kNothing;
  if (S_ISREG(info.st_mode)) return PathKind::kFile;
  return S_ISDIR(info.st_mode) ? PathKind::kDirectory : PathKind::kOther;
}

// The temporary shares the target's directory, so a later rename stays on one file system. mkstemp
// overwrites the six X's in name itself, which is why name is read only afterwards.
Temporary makeTemporaryBeside(const std::string& target) {
  Temporary temporary;
  temporary.directory = directoryOf(target);
  std::string name = temporary.directory + "/." +
                     std::string(baseName(target)) + ".korvan-wp-XXXXXX";
  int fd = systemCalls().mkstemp(name.data());
  if (fd < 0) {
    temporary.error = static_cast<Error>(errno);
    return temporary;
  }
  // mkstemp makes the file 0600. fchmod ignores the umask, so modeFor has to have applied it
  // already for a new file.
  systemCalls().fchmod(fd, modeFor(target));
  temporary.handle = fd;
  temporary.name = std::move(name);
  return temporary;
}

}  // namespace output_host

bool standardOutputIsTerminal() {
  return systemCalls().isatty(STDOUT_FILENO) == 1;
}

}  // namespace korvan
