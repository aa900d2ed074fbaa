#include "support/telnet_session.h"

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
#include <utility>

namespace korvan::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned char kIac = 255;
constexpr unsigned char kSubnegotiation = 250;
constexpr unsigned char kSubnegotiationEnd = 240;
constexpr unsigned char kFirstOptionCommand = 251;  // WILL, WONT, DO, DONT

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int millisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Connects without blocking past the deadline; the socket or -1.
int connectBefore(int port, Clock::time_point deadline) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in address = loopback(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  pollfd entry{fd, POLLOUT, 0};
  int error = 0;
  socklen_t size = sizeof error;
  if (errno != EINPROGRESS ||
      poll(&entry, 1, millisecondsUntil(deadline)) != 1 ||
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A negotiation is complete once its last byte is in.
bool negotiationComplete(const std::string& sequence) {
  if (sequence.size() < 2) return false;
  auto command = static_cast<unsigned char>(sequence[1]);
  if (command >= kFirstOptionCommand && command != kIac) {
    return sequence.size() == 3;
  }
  if (command == kSubnegotiation) {
    return sequence.size() >= 4 &&
           static_cast<unsigned char>(sequence[sequence.size() - 2]) == kIac &&
           static_cast<unsigned char>(sequence.back()) == kSubnegotiationEnd;
  }
  return true;  // any other two-byte command, or IAC IAC
}

}  // namespace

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

TelnetSession::TelnetSession(int port, std::chrono::milliseconds timeout)
    : socket_(connectBefore(port, Clock::now() + timeout)) {}

TelnetSession::~TelnetSession() {
  if (socket_ >= 0) close(socket_);
}

TelnetSession::TelnetSession(TelnetSession&& other) noexcept
    : socket_(other.socket_),
      closed_(other.closed_),
      pending_(std::move(other.pending_)),
      negotiation_(std::move(other.negotiation_)) {
  other.socket_ = -1;
}

bool TelnetSession::sendLine(std::string_view text) {
  std::string line(text);
  line += '\r';
  return sendBytes(line);
}

bool TelnetSession::sendBytes(std::string_view bytes) {
  if (socket_ < 0 || closed_) return false;
  std::size_t sent = 0;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (sent < bytes.size()) {
    ssize_t done =
        send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (done > 0) {
      sent += static_cast<std::size_t>(done);
      continue;
    }
    if (done < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd entry{socket_, POLLOUT, 0};
    if (poll(&entry, 1, millisecondsUntil(deadline)) != 1) return false;
  }
  return true;
}

void TelnetSession::appendWithoutNegotiation(const char* bytes,
                                             std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (negotiation_.empty() && byte != kIac) {
      pending_ += bytes[i];
      continue;
    }
    negotiation_ += bytes[i];
    if (!negotiationComplete(negotiation_)) continue;
    if (static_cast<unsigned char>(negotiation_[1]) == kIac) {
      pending_ += static_cast<char>(kIac);  // an escaped data byte
    }
    negotiation_.clear();
  }
}

bool TelnetSession::receive(Clock::time_point deadline) {
  if (socket_ < 0 || closed_) return false;
  pollfd entry{socket_, POLLIN, 0};
  if (poll(&entry, 1, millisecondsUntil(deadline)) != 1) return false;
  char chunk[4096];
  ssize_t got = recv(socket_, chunk, sizeof chunk, 0);
  if (got <= 0) {
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) closed_ = true;
    return false;
  }
  appendWithoutNegotiation(chunk, static_cast<std::size_t>(got));
  return true;
}

std::string TelnetSession::readUntil(std::string_view text,
                                     std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    std::size_t at = pending_.find(text);
    if (at != std::string::npos) {
      std::string upTo = pending_.substr(0, at + text.size());
      pending_.erase(0, at + text.size());
      return upTo;
    }
    if (!receive(deadline) && (closed_ || Clock::now() >= deadline)) {
      return {};
    }
  }
}

std::string TelnetSession::readUntilClosed(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!closed_ && Clock::now() < deadline) receive(deadline);
  return std::exchange(pending_, {});
}

}  // namespace korvan::testing
