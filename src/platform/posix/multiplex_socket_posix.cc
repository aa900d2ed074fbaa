/*
 * Connects, sends and receives over non-blocking Unix stream sockets within a deadline, and checks
 * who owns their directory and the other end. Each transfer tries its system call first and waits
 * in poll only when it would block; the time left is worked out anew from the same Deadline, so
 * interruptions do not lengthen the whole. The sockets have to be non-blocking, as newStreamSocket
 * makes them, or a call could outlast the deadline.
 */
#include "platform/posix/multiplex_socket_posix.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

// While a listener's queue is full, a connection is tried again this often.
constexpr int kConnectRetryMilliseconds = 5;

// A socket turns writable when a connection fails as well as when it succeeds; SO_ERROR tells
// which.
bool connectionCompleted(int fd) {
  int error = 0;
  socklen_t size = sizeof error;
  return systemCalls().getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) ==
             0 &&
         error == 0;
}

void pauseBeforeRetry(Deadline deadline) {
  int wait = std::min(kConnectRetryMilliseconds, millisecondsLeft(deadline));
  // poll over no descriptors just sleeps: 5 ms, or 3 when only 3 are left.
  systemCalls().poll(nullptr, 0, wait);
}

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) systemCalls().close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test an object assigned to itself would close its descriptor and keep the dead
  // number.
  if (this != &other) {
    if (fd_ >= 0) systemCalls().close(fd_);
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

std::string multiplexSocketDirectory() {
  const char* runtime = systemCalls().getenv("XDG_RUNTIME_DIR");
  // A relative path is passed over, as it would depend on the working directory. For uid 1000 the
  // fallback is /tmp/korvan-1000.
  if (runtime != nullptr && runtime[0] == '/') {
    return std::string(runtime) + "/korvan";
  }
  return "/tmp/korvan-" + std::to_string(systemCalls().geteuid());
}

std::string multiplexSocketPath(const std::string& directory, std::uint8_t id) {
  char name[8];
  // Two upper-case hex digits: id 0xC0 gives mux-C0. With the NUL that is seven bytes, which fit
  // in name.
  std::snprintf(name, sizeof name, "mux-%02X", id);
  return directory + "/" + name;
}

bool socketDirectoryIsTrusted(const std::string& directory) {
  struct stat info;
  if (systemCalls().lstat(directory.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == systemCalls().geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool peerIsTrusted(int fd) {
  std::optional<uid_t> peer = peerUser(fd);
  // The other end must run as this user or as root; a peer whose user cannot be told is refused.
  return peer && (*peer == systemCalls().geteuid() || *peer == 0);
}

std::optional<sockaddr_un> unixSocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its NUL: with the 108 bytes of Linux, 107 characters are the limit. A
  // longer one is refused, since a cut path would name another socket.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    return std::nullopt;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

UniqueFd newStreamSocket() {
  return UniqueFd(systemCalls().socket(
      AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

std::optional<uid_t> peerUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (systemCalls().getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials,
                               &size) != 0 ||
      size != sizeof credentials) {
    return std::nullopt;
  }
  return credentials.uid;
}

bool waitUntilReady(int fd, short events, Deadline deadline) {
  for (;;) {
    int wait = millisecondsLeft(deadline);
    if (wait == 0) return false;
    pollfd entry{fd, events, 0};
    int ready = systemCalls().poll(&entry, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // An error or hang-up wakes poll too, but only the event asked for counts as ready.
    return (entry.revents & events) != 0;
  }
}

bool connectBefore(int fd, const std::string& path, Deadline deadline) {
  std::optional<sockaddr_un> address = unixSocketAddress(path);
  if (!address) return false;
  for (;;) {
    if (systemCalls().connect(fd, reinterpret_cast<const sockaddr*>(&*address),
                              sizeof *address) == 0) {
      return true;
    }
    if (errno == EINPROGRESS) {
      return waitUntilReady(fd, POLLOUT, deadline) && connectionCompleted(fd);
    }
    // EAGAIN comes from a listener whose queue is full. No connection is under way to poll for, so
    // connect itself is repeated after a pause.
    if (errno != EAGAIN && errno != EINTR) return false;
    if (millisecondsLeft(deadline) == 0) return false;
    pauseBeforeRetry(deadline);
  }
}

bool sendAllBefore(int fd, std::span<const std::uint8_t> bytes,
                   Deadline deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a peer that has gone into an error return instead of a SIGPIPE.
    ssize_t sent =
        systemCalls().send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && errno == EAGAIN) {
      if (!waitUntilReady(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool receiveAllBefore(int fd, std::span<std::uint8_t> bytes,
                      Deadline deadline) {
  while (!bytes.empty()) {
    ssize_t got = systemCalls().recv(fd, bytes.data(), bytes.size(), 0);
    if (got > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && errno == EAGAIN) {
      if (!waitUntilReady(fd, POLLIN, deadline)) return false;
    } else {
      // A return of 0 lands here too: the peer closed before all the bytes came.
      return false;
    }
  }
  return true;
}

}  // namespace korvan
