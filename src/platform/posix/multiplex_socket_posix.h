// The Unix-socket pieces shared by the multiplex caller and the resident
// program's server: an owned descriptor, socket addresses, the socket
// directory and its trust, the peer's user, and transfers bounded by a
// deadline. Every system call goes through systemCalls().
#ifndef KORVAN_PLATFORM_POSIX_MULTIPLEX_SOCKET_POSIX_H_
#define KORVAN_PLATFORM_POSIX_MULTIPLEX_SOCKET_POSIX_H_

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/multiplex_caller.h"

namespace korvan {

// A descriptor that is closed when its owner goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

// Where this user's resident programs listen: $XDG_RUNTIME_DIR/korvan when
// XDG_RUNTIME_DIR holds an absolute path, else /tmp/korvan-<uid>.
std::string multiplexSocketDirectory();

// The socket of one multiplex id in that directory: mux-HH, HH in upper-case
// hexadecimal.
std::string multiplexSocketPath(const std::string& directory, std::uint8_t id);

// A socket directory is trusted when it is a real directory (not a link),
// owned by this user, and neither group- nor other-writable.
bool socketDirectoryIsTrusted(const std::string& directory);

// A peer is trusted when it runs as this user or as root.
bool peerIsTrusted(int fd);

// The address of a socket path, or nothing when the path is too long.
std::optional<sockaddr_un> unixSocketAddress(const std::string& path);

// A new non-blocking, close-on-exec stream socket (invalid on failure).
UniqueFd newStreamSocket();

// The user the peer of a connected socket ran as when it began listening or
// connected, or nothing when the system will not say.
std::optional<uid_t> peerUser(int fd);

// Waits until fd is ready for events (POLLIN or POLLOUT); false when the
// deadline passes first, the peer hangs up without data, or poll fails.
bool waitUntilReady(int fd, short events, Deadline deadline);

// Connects a non-blocking socket to path; false when nobody listens there or
// the deadline passes.
bool connectBefore(int fd, const std::string& path, Deadline deadline);

// Sends every byte before the deadline; false on any fault.
bool sendAllBefore(int fd, std::span<const std::uint8_t> bytes,
                   Deadline deadline);

// Fills bytes completely before the deadline; false when the peer closes
// early, a fault occurs or the deadline passes.
bool receiveAllBefore(int fd, std::span<std::uint8_t> bytes, Deadline deadline);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_MULTIPLEX_SOCKET_POSIX_H_
