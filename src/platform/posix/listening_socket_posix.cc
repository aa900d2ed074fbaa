// The listening socket on POSIX: a TCP socket on the given address, and
// SIGTERM, SIGINT and SIGHUP caught as requests to stop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/multiplex_socket_posix.h"
#include "platform/posix/resident_server_posix.h"
#include "platform/posix/stream_connection_posix.h"
#include "platform/posix/system_calls_posix.h"
#include "platform/tool_services/listening_socket.h"
#include "platform/tool_services/socket_address.h"

namespace korvan {
namespace {

std::string withReason(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

// The host's part of the socket addresses (socket_address.h).
struct PosixSockets {
  using Any = sockaddr;
  using Storage = sockaddr_storage;
  using In4 = sockaddr_in;
  using In6 = sockaddr_in6;
  using Length = socklen_t;
  static constexpr int kInet = AF_INET;
  static constexpr int kInet6 = AF_INET6;
  // Room for the longest IPv6 text with its NUL, so an IPv4 address fits as well.
  static constexpr int kTextSize = INET6_ADDRSTRLEN;
  static int fromText(int family, const char* text, void* address) {
    return inet_pton(family, text, address);
  }
  static void toText(int family, const void* address, char* text,
                     std::size_t size) {
    inet_ntop(family, address, text, static_cast<socklen_t>(size));
  }
};
using SocketAddress = HostSocketAddress<PosixSockets>;

// One accepted connection. It owns the descriptor and hands stream_ just the number, for both
// directions. fd_ has to be declared before stream_, so that it is set when stream_ is built and
// closed after stream_ is gone.
class PosixSocketConnection : public SocketConnection {
 public:
  PosixSocketConnection(UniqueFd fd, std::string peer,
                        std::chrono::milliseconds sendLimit)
      : fd_(std::move(fd)),
        peer_(std::move(peer)),
        stream_(fd_.get(), fd_.get(), -1, sendLimit) {}

  Arrival receive(std::chrono::milliseconds wait, Text& bytes) override {
    return stream_.receive(wait, bytes);
  }
  bool send(std::string_view bytes) override { return stream_.send(bytes); }
  const std::string& peer() const override { return peer_; }
  // Ends both directions but keeps the descriptor open until destruction, so its number cannot
  // pass to another file while stream_ still holds it.
  void hangUp() override { systemCalls().shutdown(fd_.get(), SHUT_RDWR); }

 private:
  UniqueFd fd_;
  std::string peer_;
  PosixStreamConnection stream_;
};

// Listens first and catches the stop signals after, so a failed listen throws before they are
// touched. Calls of take and stopRequest have to alternate: a signal wakes take, but stopRequest
// is what reads it.
class PosixListeningSocket : public ListeningSocket {
 public:
  explicit PosixListeningSocket(const ListeningOptions& options)
      : sendLimit_(options.sendLimit) {
    SocketAddress address = listeningAddress<PosixSockets>(options);
    listenOn(address, shownAddress(options));
    catchStopRequests(signals_);
  }

  std::uint16_t port() const override { return port_; }

  std::unique_ptr<SocketConnection> take(
      std::chrono::milliseconds wait) override {
    pollfd watched[] = {{signals_->fd(), POLLIN, 0},
                        {listener_.get(), POLLIN, 0}};
    int ready = systemCalls().poll(watched, 2, static_cast<int>(wait.count()));
    // A wait broken by a signal counts as one that ran out, so the caller gets the chance to ask
    // stopRequest.
    if (ready < 0 && errno != EINTR) {
      throw ListeningFailure(withReason("cannot wait for connections", errno));
    }
    // A signal alone gives no connection. If both are ready the connection is taken, and the
    // signal stays for stopRequest.
    if (ready <= 0 || !(watched[1].revents & POLLIN)) return nullptr;
    return accept(wait);
  }

  std::optional<std::string> stopRequest() override {
    // The first request is remembered, so later calls give the same answer although the signal has
    // been taken.
    if (!stop_) {
      if (std::optional<int> signal = signals_->take()) {
        stop_ = *signal == SIGHUP ? "SIGHUP" : stopSignalName(*signal);
      }
    }
    return stop_;
  }

 private:
  void listenOn(SocketAddress& address, const std::string& shown) {
    listener_ = UniqueFd(systemCalls().socket(address.storage.ss_family,
                                              SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener_.valid()) {
      throw ListeningFailure(withReason("cannot make a socket", errno));
    }
    int on = 1;
    // Without this a restart could be refused the port while old connections linger in TIME_WAIT.
    // A failure here is passed over, as bind decides in the end.
    systemCalls().setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on,
                             sizeof on);
    if (systemCalls().bind(listener_.get(), address.get(), address.size) != 0 ||
        systemCalls().listen(listener_.get(), kListenBacklog) != 0) {
      throw ListeningFailure(withReason("cannot listen on " + shown, errno));
    }
    // Asked of the socket rather than copied from the options: for port 0 the system picks a free
    // port, and port() has to tell that one.
    SocketAddress bound;
    if (systemCalls().getsockname(listener_.get(), bound.get(), &bound.size) !=
        0) {
      throw ListeningFailure(withReason("cannot listen on " + shown, errno));
    }
    port_ = portOf<sockaddr_in, sockaddr_in6>(bound.storage, AF_INET6);
  }

  // A connection that went before it was taken is no failure; neither is a
  // lack of descriptors or memory, which the next wait tries again after.
  std::unique_ptr<SocketConnection> accept(std::chrono::milliseconds wait) {
    SocketAddress peer;
    UniqueFd fd(systemCalls().accept4(listener_.get(), peer.get(), &peer.size,
                                      SOCK_CLOEXEC));
    if (fd.valid()) {
      return std::make_unique<PosixSocketConnection>(
          std::move(fd), addressText(peer), sendLimit_);
    }
    // Kept before usleep or the building of a message can change errno.
    int err = errno;
    // The connection stays in the queue and keeps the listener readable, so without a pause the
    // next poll would return at once and the caller's loop would spin. A wait of 200 ms sleeps 200
    // * 1000 microseconds.
    if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) {
      systemCalls().usleep(static_cast<useconds_t>(wait.count()) * 1000);
      return nullptr;
    }
    if (err == EINTR || err == EAGAIN || err == EWOULDBLOCK ||
        err == ECONNABORTED || err == EPROTO) {
      return nullptr;
    }
    throw ListeningFailure(withReason("cannot take a connection", err));
  }

  std::chrono::milliseconds sendLimit_;
  UniqueFd listener_;
  std::uint16_t port_ = 0;
  // Filled once the listener is up; take and stopRequest use it unchecked.
  std::optional<ServerSignals> signals_;
  std::optional<std::string> stop_;
};

}  // namespace

std::unique_ptr<ListeningSocket> openListeningSocket(
    const ListeningOptions& options) {
  return std::make_unique<PosixListeningSocket>(options);
}

}  // namespace korvan
