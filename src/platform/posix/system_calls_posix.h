// The POSIX calls behind the platform services, reachable through one table
// so that a test can make, say, the third write fail with ENOSPC. The
// platform code reaches the host system only through this table. What stays
// outside it asks nothing of the host: errno (the error of the entry just
// called), and library functions that only compute or fill memory, such as
// strerror, snprintf, sigemptyset/sigaddset, the posix_spawn attribute and
// file-action setup (posix_spawnp itself is the spawn entry), htons/ntohs,
// inet_pton/inet_ntop, and sigsetjmp/siglongjmp without the signal mask
// (file_view_posix.cc).
#ifndef KORVAN_PLATFORM_POSIX_SYSTEM_CALLS_POSIX_H_
#define KORVAN_PLATFORM_POSIX_SYSTEM_CALLS_POSIX_H_

#include <dirent.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

namespace korvan {

using SignalHandler = void (*)(int);

struct SystemCalls {
  // Files and directories.
  int (*open)(const char* path, int flags, mode_t mode);
  int (*openat)(int directory, const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*pread)(int fd, void* buffer, size_t size, off_t offset);
  ssize_t (*write)(int fd, const void* buffer, size_t size);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*ftruncate)(int fd, off_t length);
  int (*fstat)(int fd, struct stat* info);
  int (*stat)(const char* path, struct stat* info);
  int (*lstat)(const char* path, struct stat* info);
  int (*unlink)(const char* path);
  DIR* (*opendir)(const char* path);
  int (*mkdir)(const char* path, mode_t mode);
  int (*fsync)(int fd);
  int (*dup2)(int fd, int copy);
  int (*pipe2)(int ends[2], int flags);
  int (*chdir)(const char* path);
  // Sockets.
  int (*socket)(int domain, int type, int protocol);
  int (*connect)(int fd, const sockaddr* address, socklen_t size);
  int (*getsockopt)(int fd, int level, int name, void* value, socklen_t* size);
  ssize_t (*send)(int fd, const void* buffer, size_t size, int flags);
  ssize_t (*recv)(int fd, void* buffer, size_t size, int flags);
  int (*poll)(pollfd* fds, nfds_t count, int timeout);
  int (*bind)(int fd, const sockaddr* address, socklen_t size);
  int (*listen)(int fd, int backlog);
  int (*accept4)(int fd, sockaddr* address, socklen_t* size, int flags);
  int (*shutdown)(int fd, int how);
  int (*getsockname)(int fd, sockaddr* address, socklen_t* size);
  int (*setsockopt)(int fd, int level, int name, const void* value,
                    socklen_t size);
  int (*flock)(int fd, int operation);
  // More on files and directories.
  int (*fcntl)(int fd, int command, int argument);
  int (*rename)(const char* from, const char* to);
  int (*mkstemp)(char* pattern);
  int (*fchmod)(int fd, mode_t mode);
  mode_t (*umask)(mode_t mask);
  dirent* (*readdir)(DIR* directory);
  int (*closedir)(DIR* directory);
  // The terminal.
  int (*isatty)(int fd);
  char* (*ttyname)(int fd);
  int (*tcgetattr)(int fd, termios* settings);
  int (*tcsetattr)(int fd, int when, const termios* settings);
  // Processes. spawn is posix_spawnp failing as the other entries fail:
  // -1 with errno set, not the error number as its result.
  int (*spawn)(pid_t* child, const char* program,
               const posix_spawn_file_actions_t* actions,
               const posix_spawnattr_t* attributes, char* const argv[],
               char* const environment[]);
  pid_t (*waitpid)(pid_t child, int* status, int options);
  int (*usleep)(useconds_t microseconds);
  SignalHandler (*signal)(int number, SignalHandler handler);
  int (*sigaction)(int number, const struct sigaction* action,
                   struct sigaction* previous);
  pid_t (*getpid)();
  int (*raise)(int number);
  int (*kill)(pid_t process, int number);
  char* (*getenv)(const char* name);
  uid_t (*geteuid)();
  // Users, for the self-check's --as and the adapters' log lines.
  int (*getpwuid_r)(uid_t uid, passwd* entry, char* buffer, size_t size,
                    passwd** found);
  int (*getpwnam_r)(const char* name, passwd* entry, char* buffer, size_t size,
                    passwd** found);
  int (*initgroups)(const char* user, gid_t group);
  int (*setgid)(gid_t group);
  int (*setuid)(uid_t user);
  int (*getrlimit)(int resource, rlimit* limit);
  // The CPUs the process may run on, for splitting a long scan.
  int (*sched_getaffinity)(pid_t process, size_t size, cpu_set_t* cpus);
  // Memory: a hint that a large table be backed by large pages, or that
  // pages of a file's view are read no more.
  int (*madvise)(void* start, size_t size, int advice);
  // For the self-check only.
  int (*faccessat)(int directory, const char* path, int mode, int flags);
  char* (*getcwd)(char* buffer, size_t size);
  // Where symbolic links lead.
  ssize_t (*readlink)(const char* path, char* buffer, size_t size);
  char* (*realpath)(const char* path, char* resolved);
  // Files mapped into memory, for a long scan that need not copy them, and
  // memory of its own for a large table (large_block_posix.cc).
  void* (*mmap)(void* address, size_t size, int protection, int flags, int fd,
                off_t offset);
  int (*munmap)(void* address, size_t size);
};

// The table in use. Tests may replace entries and must put them back
// (restoreSystemCalls, or the one entry they replaced).
SystemCalls& systemCalls();
void restoreSystemCalls();

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_SYSTEM_CALLS_POSIX_H_
