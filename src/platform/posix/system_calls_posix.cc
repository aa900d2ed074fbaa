#include "platform/posix/system_calls_posix.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace korvan {
namespace {

int openFile(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

int openFileAt(int directory, const char* path, int flags, mode_t mode) {
  return ::openat(directory, path, flags, mode);
}

int controlFile(int fd, int command, int argument) {
  return ::fcntl(fd, command, argument);
}

int spawnProgram(pid_t* child, const char* program,
                 const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[],
                 char* const environment[]) {
  int err =
      ::posix_spawnp(child, program, actions, attributes, argv, environment);
  if (err == 0) return 0;
  errno = err;
  return -1;
}

int resourceLimit(int resource, rlimit* limit) {
  return ::getrlimit(resource, limit);
}

constexpr SystemCalls kRealCalls = {
    .open = openFile,
    .openat = openFileAt,
    .close = ::close,
    .read = ::read,
    .pread = ::pread,
    .write = ::write,
    .lseek = ::lseek,
    .ftruncate = ::ftruncate,
    .fstat = ::fstat,
    .stat = ::stat,
    .lstat = ::lstat,
    .unlink = ::unlink,
    .opendir = ::opendir,
    .mkdir = ::mkdir,
    .fsync = ::fsync,
    .dup2 = ::dup2,
    .pipe2 = ::pipe2,
    .chdir = ::chdir,
    .socket = ::socket,
    .connect = ::connect,
    .getsockopt = ::getsockopt,
    .send = ::send,
    .recv = ::recv,
    .poll = ::poll,
    .bind = ::bind,
    .listen = ::listen,
    .accept4 = ::accept4,
    .shutdown = ::shutdown,
    .getsockname = ::getsockname,
    .setsockopt = ::setsockopt,
    .flock = ::flock,
    .fcntl = controlFile,
    .rename = ::rename,
    .mkstemp = ::mkstemp,
    .fchmod = ::fchmod,
    .umask = ::umask,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .isatty = ::isatty,
    .ttyname = ::ttyname,
    .tcgetattr = ::tcgetattr,
    .tcsetattr = ::tcsetattr,
    .spawn = spawnProgram,
    .waitpid = ::waitpid,
    .usleep = ::usleep,
    .signal = ::signal,
    .sigaction = ::sigaction,
    .getpid = ::getpid,
    .raise = ::raise,
    .kill = ::kill,
    .getenv = ::getenv,
    .geteuid = ::geteuid,
    .getpwuid_r = ::getpwuid_r,
    .getpwnam_r = ::getpwnam_r,
    .initgroups = ::initgroups,
    .setgid = ::setgid,
    .setuid = ::setuid,
    .getrlimit = resourceLimit,
    .faccessat = ::faccessat,
    .getcwd = ::getcwd,
    .readlink = ::readlink,
    .realpath = ::realpath,
};

SystemCalls calls = kRealCalls;

}  // namespace

SystemCalls& systemCalls() { return calls; }

void restoreSystemCalls() { calls = kRealCalls; }

}  // namespace korvan
