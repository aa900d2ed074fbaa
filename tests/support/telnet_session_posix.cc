// The telnet user's socket on a POSIX host.
#include "support/telnet_session_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace korvan::testing {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in ipv4(std::uint32_t hostOrderAddress, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(hostOrderAddress);
  return address;
}

sockaddr_in loopback(int port) { return ipv4(INADDR_LOOPBACK, port); }

// The remaining time as a poll timeout. It is held at 0 or above because poll takes a negative
// timeout as waiting without end; a deadline already past makes poll just look and return.
int millisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Connects without blocking past the deadline; the socket or -1.
int connectBefore(sockaddr_in address, Clock::time_point deadline,
                  int receiveBuffer) {
  // Non-blocking from the start, so that connect returns at once and the wait for it is poll's,
  // which the deadline bounds. The socket stays non-blocking for the session's later sends and
  // reads.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (receiveBuffer > 0) {
    // Set before connect, because TCP settles its window scaling in the handshake.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  pollfd entry{fd, POLLOUT, 0};
  int error = 0;
  socklen_t size = sizeof error;
  // A pending connect gives EINPROGRESS. Poll reports the socket as ready when the attempt has
  // failed too, for example when it was refused, so SO_ERROR decides whether it is connected.
  if (errno != EINPROGRESS ||
      poll(&entry, 1, millisecondsUntil(deadline)) != 1 ||
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// Binding to port 0 makes the system choose an unused port, which getsockname then reads back. The
// socket is closed before the return, so the number is not reserved for the caller.
int freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    throw std::runtime_error("no free loopback port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

// A failed connect gives -1, the same value as kNoSocket, so connected() is false and the
// destructor has nothing to close.
TelnetSession::TelnetSession(int port, std::chrono::milliseconds timeout,
                             int receiveBuffer)
    : socket_(connectBefore(loopback(port), Clock::now() + timeout,
                            receiveBuffer)) {}

std::optional<TelnetSession> telnetSessionTo(
    std::string_view address, int port, std::chrono::milliseconds timeout) {
  in_addr parsed{};
  if (inet_pton(AF_INET, std::string(address).c_str(), &parsed) != 1) {
    return std::nullopt;
  }
  // The parsed address is in network order, while ipv4 takes host order and converts it back.
  int fd = connectBefore(ipv4(ntohl(parsed.s_addr), port),
                         Clock::now() + timeout, 0);
  if (fd < 0) return std::nullopt;
  return TelnetSession::adopting(fd);
}

TelnetSession::~TelnetSession() {
  if (socket_ >= 0) close(static_cast<int>(socket_));
}

bool TelnetSession::sendBytes(std::string_view bytes) {
  if (socket_ < 0 || closed_) return false;
  std::size_t sent = 0;
  // One deadline of ten seconds covers the whole text, however many partial sends it takes.
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would by default end the test program.
    ssize_t done = send(static_cast<int>(socket_), bytes.data() + sent,
                        bytes.size() - sent, MSG_NOSIGNAL);
    if (done > 0) {
      sent += static_cast<std::size_t>(done);
      continue;
    }
    if (done < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd entry{static_cast<int>(socket_), POLLOUT, 0};
    if (poll(&entry, 1, millisecondsUntil(deadline)) != 1) return false;
  }
  return true;
}

// True means that bytes arrived, not that pending_ grew: a chunk holding only negotiation adds no
// text, so callers check pending_ again and keep waiting.
bool TelnetSession::receive(Clock::time_point deadline) {
  if (socket_ < 0 || closed_) return false;
  pollfd entry{static_cast<int>(socket_), POLLIN, 0};
  if (poll(&entry, 1, millisecondsUntil(deadline)) != 1) return false;
  char chunk[4096];
  ssize_t got = recv(static_cast<int>(socket_), chunk, sizeof chunk, 0);
  if (got <= 0) {
    // Zero bytes is the host's orderly close, and a lasting error such as a reset counts as closed
    // too. EAGAIN and EINTR leave the session open for another try.
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) closed_ = true;
    return false;
  }
  appendWithoutNegotiation(chunk, static_cast<std::size_t>(got));
  return true;
}

}  // namespace korvan::testing
