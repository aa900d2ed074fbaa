// The host's part of the listening server: a listening socket that waits
// for a connection or a stop request, and the connections it takes.
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_LISTENING_SOCKET_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_LISTENING_SOCKET_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/tool_services/listening_server.h"
#include "platform/tool_services/stream_connection.h"

namespace korvan {

// How many connections the host holds for the server before it takes them.
constexpr int kListenBacklog = 64;

// The port of an IPv4 or IPv6 address in the host's sockaddr_storage, in
// the host's byte order: In4 and In6 are the host's sockaddr_in and
// sockaddr_in6, inet6 its AF_INET6.
template <typename In4, typename In6, typename Storage>
std::uint16_t portOf(const Storage& storage, int inet6) {
  std::uint16_t port = storage.ss_family == inet6
                           ? reinterpret_cast<const In6*>(&storage)->sin6_port
                           : reinterpret_cast<const In4*>(&storage)->sin_port;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&port);
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

// A connection taken from the listening socket; closed when it goes.
class SocketConnection : public StreamConnection {
 public:
  // The user's address and port, as "ADDR:PORT".
  virtual const std::string& peer() const = 0;
  // Ends the connection both ways from another thread: a receive returns
  // kEnd and a send fails from now on.
  virtual void hangUp() = 0;
};

class ListeningSocket {
 public:
  virtual ~ListeningSocket() = default;
  virtual std::uint16_t port() const = 0;
  // Waits up to wait for a connection. Nothing when the wait passed or a
  // connection went before it was taken. Raises ListeningFailure when the
  // socket fails.
  virtual std::unique_ptr<SocketConnection> take(
      std::chrono::milliseconds wait) = 0;
  // The name of what asked the program to stop, once something has.
  virtual std::optional<std::string> stopRequest() = 0;
};

// A peer's address as the logs show it: "ADDR:PORT", an IPv6 address in
// brackets ("[::1]:PORT").
std::string peerText(const char* address, bool isIpv6, std::uint16_t port);

// Binds, listens and catches the stop requests. Raises ListeningFailure.
std::unique_ptr<ListeningSocket> openListeningSocket(
    const ListeningOptions& options);

// Starts a thread that runs work; raises std::system_error when the host
// has no thread to give.
using ThreadStart = std::function<std::thread(std::function<void()> work)>;
std::thread startThread(std::function<void()> work);

// Where the server takes the time from: the steady clock but in tests.
using ServerClock = std::function<std::chrono::steady_clock::time_point()>;

// The server over a listening socket, as listenForConnections makes it.
std::unique_ptr<ListeningServer> serverOn(
    std::unique_ptr<ListeningSocket> socket, const ListeningOptions& options,
    ListeningLog log, ThreadStart start = startThread,
    ServerClock now = std::chrono::steady_clock::now);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_LISTENING_SOCKET_H_
