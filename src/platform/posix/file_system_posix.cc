// The DOS file services on POSIX. Every call goes through the system-call
// table; every errno becomes an error number in errorNumberForErrno.
#include "platform/posix/file_system_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/run_error.h"
#include "platform/append_turn.h"
#include "platform/posix/dos_names_posix.h"
#include "platform/posix/error_numbers_posix.h"
#include "platform/posix/file_view_posix.h"
#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

constexpr int kCommonFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask

bool writeRefused(int err) {
  return err == EACCES || err == EPERM || err == EROFS;
}

int openPath(const std::string& path, int flags) {
  int fd;
  do {
    fd = systemCalls().open(path.c_str(), flags | kCommonFlags, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int openOrRaise(const std::string& path, int flags) {
  int fd = openPath(path, flags);
  if (fd < 0) raiseErrno(errno, path);
  return fd;
}

FileIdentity identityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino)};
}

struct stat statOrRaise(int fd, const std::string& path) {
  struct stat info;
  if (systemCalls().fstat(fd, &info) != 0) {
    int err = errno;
    systemCalls().close(fd);
    raiseErrno(err, path);
  }
  return info;
}

bool isLinkPath(const std::string& path) {
  struct stat info;
  return systemCalls().lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The path with every link resolved, or the empty text.
std::string realPath(const std::string& path) {
  char* resolved = systemCalls().realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result(resolved);
  std::free(resolved);
  return result;
}

bool isWithin(const std::string& path, const std::string& directory) {
  if (path.compare(0, directory.size(), directory) != 0) return false;
  return path.size() == directory.size() || directory.back() == '/' ||
         path[directory.size()] == '/';
}

int openAt(int directory, const std::string& name, int flags) {
  int fd;
  do {
    fd = systemCalls().openat(directory, name.c_str(), flags | kCommonFlags,
                              kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens a file of the directory for appending, never through a link: for
// reading and writing where it may, else for writing only; -1 with errno.
// Every write lands at the end, even when another run appends at once,
// unless openForAppend finds a Ctrl-Z to write over.
int openAppendTarget(int directory, const std::string& name) {
  constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_APPEND;
  int fd = openAt(directory, name, O_RDWR | kFlags);
  if (fd < 0 && writeRefused(errno)) {
    fd = openAt(directory, name, O_WRONLY | kFlags);
  }
  return fd;
}

// The steps from the link's own directory to where the link at path leads:
// its text split at "/", an absolute text only when it begins with that
// directory's real path, which is then left out. Nothing when the text
// leads anywhere else or climbs with "..".
std::optional<std::vector<std::string>> stepsBelowLink(
    const std::string& path) {
  char buffer[PATH_MAX];
  ssize_t size = systemCalls().readlink(path.c_str(), buffer, sizeof buffer);
  if (size <= 0 || static_cast<std::size_t>(size) >= sizeof buffer) return {};
  std::string text(buffer, static_cast<std::size_t>(size));
  if (text.front() == '/') {
    std::string home = realPath(directoryOf(path));
    if (home.empty() || !isWithin(text, home)) return {};
    text.erase(0, home.size());
  }
  std::vector<std::string> steps;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find('/', start), text.size());
    std::string step = text.substr(start, end - start);
    if (step == "..") return {};
    if (!step.empty() && step != ".") steps.push_back(std::move(step));
    start = end + 1;
  }
  if (steps.empty()) return {};
  return steps;
}

// Opens a directory on the way in the one before it (place is its path),
// never through a link; -1 with errno, ELOOP for a link, which Linux tells
// as no directory.
int openStep(int directory, const std::string& step, const std::string& place) {
  int fd = openAt(directory, step, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) {
    int err = errno;
    errno = err == ENOTDIR && isLinkPath(place) ? ELOOP : err;
  }
  return fd;
}

// Opens what the link at path leads to for appending, when that lies in the
// link's own directory or below it. The link's directory is opened, then
// each directory on the way in the one before it and the file last, none
// through a link: a directory swapped for a link between the look at the
// link and the open is refused, not followed. -1 with errno.
int openLinkedForAppend(const std::string& path) {
  std::optional<std::vector<std::string>> steps = stepsBelowLink(path);
  if (!steps) {
    errno = ELOOP;
    return -1;
  }
  std::string place = directoryOf(path);
  int directory = openPath(place, O_RDONLY | O_DIRECTORY);
  for (std::size_t i = 0; directory >= 0 && i + 1 < steps->size(); ++i) {
    place += "/" + (*steps)[i];
    int next = openStep(directory, (*steps)[i], place);
    int err = errno;
    systemCalls().close(directory);
    errno = err;
    directory = next;
  }
  if (directory < 0) return -1;
  int fd = openAppendTarget(directory, steps->back());
  int err = errno;
  systemCalls().close(directory);
  errno = err;
  return fd;
}

// The writes of a file opened to append go from start on, over its Ctrl-Z,
// rather than to the end; false, errno set, when they cannot.
bool writeOverCtrlZ(int fd, off_t start) {
  int flags = systemCalls().fcntl(fd, F_GETFL, 0);
  return flags >= 0 &&
         systemCalls().fcntl(fd, F_SETFL, flags & ~O_APPEND) == 0 &&
         systemCalls().lseek(fd, start, SEEK_SET) >= 0;
}

// A directory opens for reading on POSIX; as a DOS file it is refused.
// The file's identity otherwise.
FileIdentity refuseDirectory(int fd, const std::string& path) {
  struct stat info = statOrRaise(fd, path);
  if (S_ISDIR(info.st_mode)) {
    systemCalls().close(fd);
    raiseErrno(EISDIR, path);
  }
  return identityOf(info);
}

// Whether a resolved name is a link, looking again only where the resolving
// did not see its last component.
bool isLinkName(const ResolvedDosName& name) {
  switch (name.seen) {
    case ResolvedDosName::Seen::kMissing:
      return false;
    case ResolvedDosName::Seen::kFound:
      return S_ISLNK(name.info.st_mode);
    case ResolvedDosName::Seen::kUnknown:
      break;
  }
  return isLinkPath(name.path);
}

// A regular file that is not hidden, by its resolved name; what a link
// leads to is looked at anew.
bool isNormalFileName(const ResolvedDosName& name) {
  if (name.seen == ResolvedDosName::Seen::kMissing) return false;
  struct stat info = name.info;
  bool seen =
      name.seen == ResolvedDosName::Seen::kFound && !S_ISLNK(name.info.st_mode);
  if (!seen && systemCalls().stat(name.path.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return false;
  std::string_view base = baseName(name.path);
  return !base.empty() && base.front() != '.';
}

// Whether opening the name may make a file: anything but reading a file
// that is there as it stands (a link may lead to one that is not).
bool mayCreate(const ResolvedDosName& name, FileAccess access) {
  return access != FileAccess::kRead &&
         !(name.seen == ResolvedDosName::Seen::kFound &&
           S_ISREG(name.info.st_mode));
}

}  // namespace

void PosixFileSystem::beginRun() { beginDirectoryMemory(); }

void PosixFileSystem::endRun() noexcept { endDirectoryMemory(); }

int PosixFileSystem::open(std::string_view name, FileAccess access) {
  checkDosName(name);
  ResolvedDosName resolved = lookUpDosName(name);
  if (mayCreate(resolved, access)) forgetDirectoryMemory();
  const std::string& path = resolved.path;
  if (access == FileAccess::kAppend) {
    // Opened for writing, so never a directory; its stat is the turn's.
    AppendTarget target = openForAppend(path, isLinkName(resolved));
    paths_[target.handle] = {path, target.identity};
    return target.handle;
  }
  int fd = -1;
  switch (access) {
    case FileAccess::kRead:
      fd = openOrRaise(path, O_RDONLY);
      break;
    case FileAccess::kWrite:
      fd = openOrRaise(path, O_WRONLY | O_CREAT | O_NOFOLLOW);
      break;
    case FileAccess::kAppend:  // opened above
      break;
    case FileAccess::kRecord:
      fd = openPath(path, O_RDWR | O_CREAT);
      if (fd < 0 && writeRefused(errno)) fd = openPath(path, O_RDONLY);
      if (fd < 0) raiseErrno(errno, path);
      break;
  }
  FileIdentity identity = refuseDirectory(fd, path);
  paths_[fd] = {path, identity};
  return fd;
}

PosixFileSystem::AppendTarget PosixFileSystem::openForAppend(
    const std::string& path, bool link) {
  // A link put in place after the look is refused, as the last step is
  // opened without following a link.
  int fd = link ? openLinkedForAppend(path) : openAppendTarget(AT_FDCWD, path);
  if (fd < 0) raiseErrno(errno, path);
  takeAppendTurn(fd);
  struct stat info = statOrRaise(fd, path);
  off_t start = -1;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    start = firstCtrlZNearEnd(fd, info.st_size);
  }
  if (start >= 0 && !writeOverCtrlZ(fd, start)) {
    int err = errno;
    systemCalls().close(fd);
    raiseErrno(err, path);
  }
  return {fd, identityOf(info)};
}

// The turn is a lock of the whole file, held until it is closed.
void PosixFileSystem::takeAppendTurn(int fd) {
  korvan::takeAppendTurn(
      [fd] {
        if (systemCalls().flock(fd, LOCK_EX | LOCK_NB) == 0)
          return TurnTry::kTaken;
        return errno == EWOULDBLOCK || errno == EINTR ? TurnTry::kBusy
                                                      : TurnTry::kNoLocks;
      },
      [] { systemCalls().usleep(kAppendLockPauseMilliseconds * 1000); });
}

off_t PosixFileSystem::firstCtrlZNearEnd(int fd, off_t size) {
  std::uint64_t from = ctrlZWindowStart(static_cast<std::uint64_t>(size));
  char window[kCtrlZWindow];
  ssize_t got = systemCalls().pread(fd, window, size - from, from);
  std::optional<std::uint64_t> start = appendStartInWindow(
      from,
      std::string_view(window, got > 0 ? static_cast<std::size_t>(got) : 0));
  return start ? static_cast<off_t>(*start) : -1;
}

void PosixFileSystem::emptyFile(int handle) {
  struct stat info = statOrRaise(handle, pathOf(handle));
  if (!S_ISREG(info.st_mode)) return;
  if (systemCalls().ftruncate(handle, 0) != 0)
    raiseErrno(errno, pathOf(handle));
}

std::size_t PosixFileSystem::read(int handle, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = systemCalls().read(handle, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;  // an empty pipe has nothing more now
    raiseErrno(errno, pathOf(handle));
  }
}

std::size_t PosixFileSystem::readAt(int handle, std::uint64_t offset,
                                    char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = systemCalls().pread(handle, buffer + done, size - done,
                                      static_cast<off_t>(offset + done));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      raiseErrno(errno, pathOf(handle));
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void PosixFileSystem::write(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = systemCalls().write(handle, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) raiseErrno(errno, pathOf(handle));
    if (put == 0) raiseError(kErrorDiskFull);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::uint64_t PosixFileSystem::length(int handle) {
  struct stat info = statOrRaise(handle, pathOf(handle));
  return S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
}

std::unique_ptr<FileView> PosixFileSystem::view(int handle,
                                                std::uint64_t offset,
                                                std::size_t size) {
  return viewOfFile(handle, offset, size);
}

FileIdentity PosixFileSystem::identity(int handle) {
  auto found = paths_.find(handle);
  if (found != paths_.end()) return found->second.identity;
  return identityOf(statOrRaise(handle, pathOf(handle)));
}

void PosixFileSystem::close(int handle) {
  std::string path = pathOf(handle);
  paths_.erase(handle);
  if (systemCalls().close(handle) != 0 && errno != EINTR) {
    raiseErrno(errno, path);
  }
}

void PosixFileSystem::closeQuietly(int handle) noexcept {
  paths_.erase(handle);
  systemCalls().close(handle);
}

void PosixFileSystem::remove(std::string_view name) {
  checkDosName(name);
  std::string path = resolveDosName(name);
  forgetDirectoryMemory();
  struct stat info;
  if (systemCalls().lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    raiseErrno(EISDIR, path);
  }
  if (systemCalls().unlink(path.c_str()) != 0) raiseErrno(errno, path);
}

bool PosixFileSystem::isLink(std::string_view name) {
  if (dosNameProblem(name) != DosNameProblem::kNone) return false;
  return isLinkName(lookUpDosName(name));
}

void PosixFileSystem::makeDirectory(std::string_view name) {
  checkDosName(name);
  std::string path = resolveDosName(name);
  forgetDirectoryMemory();
  if (systemCalls().mkdir(path.c_str(), 0777) != 0) raiseErrno(errno, path);
}

Text PosixFileSystem::findNormalFile(std::string_view name) {
  if (dosNameProblem(name) != DosNameProblem::kNone) return {};
  ResolvedDosName resolved = lookUpDosName(name);
  if (!isNormalFileName(resolved)) return {};
  return Text(baseName(resolved.path));
}

bool PosixFileSystem::isLinkOrNormalFile(std::string_view name) {
  if (dosNameProblem(name) != DosNameProblem::kNone) return false;
  ResolvedDosName resolved = lookUpDosName(name);
  return isLinkName(resolved) || isNormalFileName(resolved);
}

std::string PosixFileSystem::pathOf(int handle) const {
  auto found = paths_.find(handle);
  return found == paths_.end() ? std::string() : found->second.path;
}

}  // namespace korvan
