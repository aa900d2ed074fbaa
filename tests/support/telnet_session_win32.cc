// The telnet user's socket on Windows (Winsock, started for each session).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "support/telnet_session.h"

namespace korvan::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Port 0 leaves the choice to the system, which freeLoopbackPort relies on.
sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Splits the time left into seconds and microseconds for select: 1234 ms becomes 1 and 234000. A
// deadline already past gives zero, which makes select look once and return.
timeval timeUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  long long ms = std::max<long long>(0, left.count());
  return timeval{static_cast<long>(ms / 1000),
                 static_cast<long>(ms % 1000 * 1000)};
}

// Whether the socket is ready to read (or write) before the deadline.
bool readyBefore(SOCKET socket, bool forWriting, Clock::time_point deadline) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval wait = timeUntil(deadline);
  // Winsock ignores the first argument. With one socket in the set, 1 means ready; 0 for a timeout
  // and SOCKET_ERROR both count as not ready.
  return select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr,
                nullptr, &wait) == 1;
}

// Winsock counts successful startups and stays loaded until WSACleanup has been called as many
// times, so sessions and freeLoopbackPort can overlap. Asks for version 2.2.
bool startSockets() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

// Connects (a loopback connection is made at once or refused); the socket
// or kNoSocket.
std::intptr_t connectTo(int port, int receiveBuffer) {
  // The :: is needed because the variable hides the function of the same name.
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) return -1;
  if (receiveBuffer > 0) {
    // Has to come before connect to affect the window scaling agreed in the handshake.
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF,
               reinterpret_cast<const char*>(&receiveBuffer),
               sizeof receiveBuffer);
  }
  sockaddr_in address = loopback(port);
  if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) !=
      0) {
    closesocket(socket);
    return -1;
  }
  return static_cast<std::intptr_t>(socket);
}

}  // namespace

int freeLoopbackPort() {
  if (!startSockets()) throw std::runtime_error("no Windows sockets");
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = loopback(0);
  int size = sizeof address;
  // Each step runs only if the one before it worked; getsockname then replaces port 0 in address
  // with the port the system picked.
  bool found =
      socket != INVALID_SOCKET &&
      bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
          0 &&
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  // The socket is closed and the startup undone before the throw, so both outcomes release them.
  // The port is still in address afterwards.
  if (socket != INVALID_SOCKET) closesocket(socket);
  WSACleanup();
  if (!found) throw std::runtime_error("no free loopback port");
  return ntohs(address.sin_port);
}

TelnetSession::TelnetSession(int port, std::chrono::milliseconds,
                             int receiveBuffer)
    : socket_(startSockets() ? connectTo(port, receiveBuffer) : kNoSocket) {}

TelnetSession::~TelnetSession() {
  // A moved-from session holds kNoSocket and skips this, leaving both the socket and its startup
  // to the new owner. The socket is closed while Winsock is still up.
  if (socket_ != kNoSocket) {
    closesocket(static_cast<SOCKET>(socket_));
    WSACleanup();
  }
}

bool TelnetSession::sendBytes(std::string_view bytes) {
  if (socket_ == kNoSocket || closed_) return false;
  auto socket = static_cast<SOCKET>(socket_);
  // Ten seconds for the whole call, however many pieces it takes.
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!bytes.empty()) {
    if (!readyBefore(socket, true, deadline)) return false;
    // send takes its length as an int and may accept less than it is offered, so the view moves on
    // by what was taken. 200,000 bytes need at least four rounds of up to 65,536.
    int done =
        send(socket, bytes.data(),
             static_cast<int>(std::min<std::size_t>(bytes.size(), 65536)), 0);
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

bool TelnetSession::receive(Clock::time_point deadline) {
  if (socket_ == kNoSocket || closed_) return false;
  auto socket = static_cast<SOCKET>(socket_);
  // A timeout returns false with closed_ still false, so a later read can go on. A close by the
  // host also counts as readable and is then seen by recv.
  if (!readyBefore(socket, false, deadline)) return false;
  char chunk[4096];
  int got = recv(socket, chunk, sizeof chunk, 0);
  // 0 is the host's close and a negative value an error; either one ends the session for further
  // reads and sends.
  if (got <= 0) {
    closed_ = true;
    return false;
  }
  appendWithoutNegotiation(chunk, static_cast<std::size_t>(got));
  return true;
}

}  // namespace korvan::testing
