// A user's telnet connection to a program listening on a loopback port, as
// a terminal user would type into it: lines sent with CR, output collected
// until an expected text arrives. Every wait has a deadline, so a test never
// hangs on a host that stays silent. Telnet negotiation from the host is
// dropped from the output and never answered (a plain line-mode client).
// The sockets are the host's (telnet_session_posix.cc, _win32.cc).
#ifndef KORVAN_TESTS_SUPPORT_TELNET_SESSION_H_
#define KORVAN_TESTS_SUPPORT_TELNET_SESSION_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvan::testing {

// A TCP port on 127.0.0.1 that nothing listened on a moment ago, for a
// server a test starts. Another program may still take it first: a test
// that starts a server retries with a new port when the server cannot bind.
int freeLoopbackPort();

// What is left of a wait until the deadline (none once it has passed): the
// timeout of the next read of a conversation that has one deadline.
inline std::chrono::milliseconds leftUntil(
    std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

class TelnetSession {
 public:
  // Connects to 127.0.0.1:port; connected() tells whether it worked. A
  // receive buffer above 0 is the socket's, as a user who reads little
  // keeps it small.
  TelnetSession(int port, std::chrono::milliseconds timeout,
                int receiveBuffer = 0);
  // A session on a socket connected elsewhere (a host's own address, or
  // inside a network namespace); it is closed with the session.
  static TelnetSession adopting(std::intptr_t connectedSocket);
  ~TelnetSession();
  TelnetSession(TelnetSession&& other) noexcept;
  TelnetSession& operator=(TelnetSession&&) = delete;
  TelnetSession(const TelnetSession&) = delete;
  TelnetSession& operator=(const TelnetSession&) = delete;

  bool connected() const { return socket_ >= 0; }
  // Sends the text and a CR, as a terminal sends a line; false when the
  // connection is gone.
  bool sendLine(std::string_view text);
  // Sends the bytes as they stand, as a host that ends lines its own way
  // (CR LF) or sends telnet commands would; false when the connection is
  // gone.
  bool sendBytes(std::string_view bytes);
  // Collects output until it holds text (the text included) and returns
  // what came up to there; what follows stays for the next read. Empty, with
  // everything collected kept in pending(), when the host closes or the
  // timeout passes first.
  std::string readUntil(std::string_view text,
                        std::chrono::milliseconds timeout);
  // Collects output until the host closes the connection or the timeout
  // passes; everything collected. closed() tells which.
  std::string readUntilClosed(std::chrono::milliseconds timeout);
  bool closed() const { return closed_; }
  // Output received and not yet returned by a read.
  const std::string& pending() const { return pending_; }

 private:
  explicit TelnetSession(std::intptr_t connectedSocket)
      : socket_(connectedSocket) {}
  // Waits up to the deadline for bytes; false when none came.
  bool receive(std::chrono::steady_clock::time_point deadline);
  void appendWithoutNegotiation(const char* bytes, std::size_t size);

  // The host's socket (a descriptor or a SOCKET handle), or kNoSocket.
  static constexpr std::intptr_t kNoSocket = -1;
  std::intptr_t socket_ = kNoSocket;
  bool closed_ = false;
  std::string pending_;
  // Bytes of a negotiation cut in two by the network, kept for the next
  // chunk.
  std::string negotiation_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_TELNET_SESSION_H_
