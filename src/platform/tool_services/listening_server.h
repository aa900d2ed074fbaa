// A TCP server for programs that take their users' connections themselves
// (where no inetd or socket unit starts a program for each): it listens on
// one address and port and serves every connection on a thread of its own,
// so that a slow user never holds up another. The host system's sockets and
// its stop requests are in listening_socket_posix.cc and
// listening_socket_win32.cc.
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_LISTENING_SERVER_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_LISTENING_SERVER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/tool_services/stream_connection.h"

namespace korvan {

// A failure to listen or to go on listening, in the words the sysop reads.
class ListeningFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ListeningOptions {
  // A numeric IPv4 or IPv6 address of this machine; 0.0.0.0 or :: for all.
  std::string address = "127.0.0.1";
  // 0: a free port the system picks (port() tells which).
  std::uint16_t port = 0;
  // The most connections served at once. One more is closed as soon as it
  // is taken, without a byte, and the log says so.
  std::size_t most = 64;
  // The most of them from one address (the peer's, whatever its port); 0:
  // no limit but most. One more from that address is closed as above.
  std::size_t mostFromOneAddress = 0;
  // A user who has not taken a whole send within this is taken for gone.
  std::chrono::milliseconds sendLimit = std::chrono::minutes(10);
};

// What the server tells of its own: one whole sentence a line. Called from
// the listening thread only. Closed connections are told at a bounded rate:
// the first at once, those that follow for the same reason within
// kRefusalsToldEvery as one line with their count.
using ListeningLog = std::function<void(std::string_view line)>;

// Serves one connection; runs on a thread of its own, beside the others.
using ConnectionService =
    std::function<void(StreamConnection& connection, std::string_view peer)>;

inline constexpr std::chrono::seconds kRefusalsToldEvery(10);

class ListeningServer {
 public:
  virtual ~ListeningServer() = default;
  virtual std::uint16_t port() const = 0;
  // Serves connections until the program is asked to stop (SIGTERM, SIGINT
  // or SIGHUP; on Windows Ctrl-C, Ctrl-Break or the console closed), then
  // ends the connections still served (their users see the connection
  // close), waits for their threads and names what asked it to stop. A
  // connection that gets no thread (the host has none to give) is closed
  // and logged, and the others are served on.
  virtual std::string serve(const ConnectionService& service) = 0;
};

// Listens from now on; stop requests are caught from here until the server
// goes. Raises ListeningFailure when the address cannot be listened on.
std::unique_ptr<ListeningServer> listenForConnections(
    const ListeningOptions& options, ListeningLog log);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_LISTENING_SERVER_H_
