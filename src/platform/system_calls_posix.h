// The POSIX calls behind the file and socket services, reachable through one
// table so that a test can make, say, the third write fail with ENOSPC.
#ifndef KORVAN_PLATFORM_SYSTEM_CALLS_POSIX_H_
#define KORVAN_PLATFORM_SYSTEM_CALLS_POSIX_H_

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace korvan {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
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
  int (*socket)(int domain, int type, int protocol);
  int (*connect)(int fd, const sockaddr* address, socklen_t size);
  int (*bind)(int fd, const sockaddr* address, socklen_t size);
  int (*listen)(int fd, int backlog);
  int (*accept4)(int fd, sockaddr* address, socklen_t* size, int flags);
  int (*getsockopt)(int fd, int level, int name, void* value, socklen_t* size);
  ssize_t (*send)(int fd, const void* buffer, size_t size, int flags);
  ssize_t (*recv)(int fd, void* buffer, size_t size, int flags);
  int (*poll)(pollfd* fds, nfds_t count, int timeout);
  int (*flock)(int fd, int operation);
};

// The table in use. Tests may replace entries and must put them back
// (restoreSystemCalls).
SystemCalls& systemCalls();
void restoreSystemCalls();

}  // namespace korvan

#endif  // KORVAN_PLATFORM_SYSTEM_CALLS_POSIX_H_
