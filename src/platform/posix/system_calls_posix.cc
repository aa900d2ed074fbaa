/*
 * Forwards the host calls of the table to the C library and keeps one changeable copy of that
 * table for the whole program. Callers reach the copy through systemCalls, so an entry replaced
 * there takes effect at the next call made through it, until restoreSystemCalls copies the
 * constant table back. No lock guards the copy: entries may be changed only while no other thread
 * calls through it.
 */
#include "platform/posix/system_calls_posix.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace korvan {
namespace {

// The library's open takes its mode as a variable argument, while the entry has a fixed one, so
// callers always pass it. It counts only when flags may create a file (O_CREAT or O_TMPFILE);
// otherwise 0 will do.
int openFile(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

// A relative path starts from directory, or from the working directory when that is AT_FDCWD; an
// absolute path ignores directory.
int openFileAt(int directory, const char* path, int flags, mode_t mode) {
  return ::openat(directory, path, flags, mode);
}

// The argument is an int, so commands that need a pointer, such as F_SETLK with its lock record,
// cannot go through this entry. Commands without an argument, such as F_GETFD, ignore it.
int controlFile(int fd, int command, int argument) {
  return ::fcntl(fd, command, argument);
}

// Turns posix_spawnp's way of failing into that of the other entries, so that callers can read
// errno after any of them. A program name without a slash is looked for along PATH.
int spawnProgram(pid_t* child, const char* program,
                 const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[],
                 char* const environment[]) {
  // The error comes back as the result, and errno need not be set. If it is ENOENT, the caller
  // gets -1 and finds ENOENT in errno.
  int err =
      ::posix_spawnp(child, program, actions, attributes, argv, environment);
  if (err == 0) return 0;
  errno = err;
  return -1;
}

// The limits filled in may be RLIM_INFINITY, which is a marker and not an amount to reckon with.
int resourceLimit(int resource, rlimit* limit) {
  return ::getrlimit(resource, limit);
}

// Each entry is a function of this program that calls the C library's (a
// lambda taking whatever the entry's type says), not the library function's
// own address: the table then holds addresses within the program, which
// loading sets without looking a symbol up, and a library function that a
// run never calls is bound never (some sixty of them against the dozen a
// request uses), or once rather than twice where the loader binds every
// call at the start.
constexpr SystemCalls kRealCalls = {
    .open = openFile,
    .openat = openFileAt,
    .close = [](auto... a) { return ::close(a...); },
    .read = [](auto... a) { return ::read(a...); },
    .pread = [](auto... a) { return ::pread(a...); },
    .write = [](auto... a) { return ::write(a...); },
    .lseek = [](auto... a) { return ::lseek(a...); },
    .ftruncate = [](auto... a) { return ::ftruncate(a...); },
    .fstat = [](auto... a) { return ::fstat(a...); },
    .stat = [](auto... a) { return ::stat(a...); },
    .lstat = [](auto... a) { return ::lstat(a...); },
    .unlink = [](auto... a) { return ::unlink(a...); },
    .opendir = [](auto... a) { return ::opendir(a...); },
    .mkdir = [](auto... a) { return ::mkdir(a...); },
    .fsync = [](auto... a) { return ::fsync(a...); },
    .dup2 = [](auto... a) { return ::dup2(a...); },
    .pipe2 = [](auto... a) { return ::pipe2(a...); },
    .chdir = [](auto... a) { return ::chdir(a...); },
    .socket = [](auto... a) { return ::socket(a...); },
    .connect = [](auto... a) { return ::connect(a...); },
    .getsockopt = [](auto... a) { return ::getsockopt(a...); },
    .send = [](auto... a) { return ::send(a...); },
    .recv = [](auto... a) { return ::recv(a...); },
    .poll = [](auto... a) { return ::poll(a...); },
    .bind = [](auto... a) { return ::bind(a...); },
    .listen = [](auto... a) { return ::listen(a...); },
    .accept4 = [](auto... a) { return ::accept4(a...); },
    .shutdown = [](auto... a) { return ::shutdown(a...); },
    .getsockname = [](auto... a) { return ::getsockname(a...); },
    .setsockopt = [](auto... a) { return ::setsockopt(a...); },
    .flock = [](auto... a) { return ::flock(a...); },
    .fcntl = controlFile,
    .rename = [](auto... a) { return ::rename(a...); },
    .mkstemp = [](auto... a) { return ::mkstemp(a...); },
    .fchmod = [](auto... a) { return ::fchmod(a...); },
    .umask = [](auto... a) { return ::umask(a...); },
    .readdir = [](auto... a) { return ::readdir(a...); },
    .closedir = [](auto... a) { return ::closedir(a...); },
    .isatty = [](auto... a) { return ::isatty(a...); },
    .ttyname = [](auto... a) { return ::ttyname(a...); },
    .tcgetattr = [](auto... a) { return ::tcgetattr(a...); },
    .tcsetattr = [](auto... a) { return ::tcsetattr(a...); },
    .spawn = spawnProgram,
    .waitpid = [](auto... a) { return ::waitpid(a...); },
    .usleep = [](auto... a) { return ::usleep(a...); },
    .signal = [](auto... a) { return ::signal(a...); },
    .sigaction = [](auto... a) { return ::sigaction(a...); },
    .getpid = [](auto... a) { return ::getpid(a...); },
    .raise = [](auto... a) { return ::raise(a...); },
    .kill = [](auto... a) { return ::kill(a...); },
    .getenv = [](auto... a) { return ::getenv(a...); },
    .geteuid = [](auto... a) { return ::geteuid(a...); },
    .getpwuid_r = [](auto... a) { return ::getpwuid_r(a...); },
    .getpwnam_r = [](auto... a) { return ::getpwnam_r(a...); },
    .initgroups = [](auto... a) { return ::initgroups(a...); },
    .setgid = [](auto... a) { return ::setgid(a...); },
    .setuid = [](auto... a) { return ::setuid(a...); },
    .getrlimit = resourceLimit,
    .sched_getaffinity = [](auto... a) { return ::sched_getaffinity(a...); },
    .madvise = [](auto... a) { return ::madvise(a...); },
    .faccessat = [](auto... a) { return ::faccessat(a...); },
    .getcwd = [](auto... a) { return ::getcwd(a...); },
    .readlink = [](auto... a) { return ::readlink(a...); },
    .realpath = [](auto... a) { return ::realpath(a...); },
    .mmap = [](auto... a) { return ::mmap(a...); },
    .munmap = [](auto... a) { return ::munmap(a...); },
};

// A copy, since the constant table must stay whole to be restored from. Its initial value is a
// constant expression, so the entries are set before any constructor of a static object runs.
SystemCalls calls = kRealCalls;

}  // namespace

// The reference stays good for the life of the program, and restoring writes into the same object.
// A function pointer copied out of an entry, however, does not follow later changes.
SystemCalls& systemCalls() { return calls; }

// Puts back all entries at once, also those replaced elsewhere that may still be wanted; to undo a
// single one, assign that entry alone.
void restoreSystemCalls() { calls = kRealCalls; }

}  // namespace korvan
