// The listening socket on Windows: a Winsock TCP socket on the given
// address, and the console's events (Ctrl-C, Ctrl-Break, the console
// closed) as requests to stop. No socket is inherited by a program a
// session starts.
#include <algorithm>

#include "platform/tool_services/listening_socket.h"
#include "platform/tool_services/socket_address.h"
#include "platform/win32/resident_server_win32.h"
#include "platform/win32/system_calls_win32.h"
#include "platform/win32/windows_error_words_win32.h"

namespace korvan {
namespace {

// The send buffer of each connection: a user who does not read holds up
// the sends rather than letting replies pile up in the system.
constexpr int kSendBuffer = 16 * 1024;

// Windows' words for a socket error (FormatMessage knows the WSA codes)
// and its number.
std::string withSocketError(const std::string& what) {
  return what + ": " + windowsErrorWords(systemCalls().wsaGetLastError());
}

// The host's part of the socket addresses (socket_address.h).
struct Win32Sockets {
  using Any = sockaddr;
  using Storage = sockaddr_storage;
  using In4 = sockaddr_in;
  using In6 = sockaddr_in6;
  using Length = int;
  static constexpr int kInet = AF_INET;
  static constexpr int kInet6 = AF_INET6;
  static constexpr int kTextSize = INET6_ADDRSTRLEN;
  static int fromText(int family, const char* text, void* address) {
    return systemCalls().inetPton(family, text, address);
  }
  static void toText(int family, const void* address, char* text,
                     std::size_t size) {
    systemCalls().inetNtop(family, address, text, size);
  }
};
using SocketAddress = HostSocketAddress<Win32Sockets>;

// Splits the wait into seconds and microseconds, taking a negative one as zero: 1500 ms becomes 1
// s and 500000 us.
timeval timeOf(std::chrono::milliseconds wait) {
  long long ms = std::max<long long>(wait.count(), 0);
  return timeval{static_cast<long>(ms / 1000),
                 static_cast<long>((ms % 1000) * 1000)};
}

// Whether the socket is ready to read (or write) within wait; false on a
// failure too, which the next call then meets.
int waitOn(SOCKET socket, bool forWriting, std::chrono::milliseconds wait) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval time = timeOf(wait);
  // The result is select's own: positive when ready, 0 when the wait ran out, negative on failure.
  // Callers tell the three apart.
  return systemCalls().select(0, forWriting ? nullptr : &set,
                              forWriting ? &set : nullptr, nullptr, &time);
}

// Owns one socket and closes it on destruction. It can be assigned from a temporary but not
// copied, so a socket has one owner.
class UniqueSocket {
 public:
  explicit UniqueSocket(SOCKET socket = INVALID_SOCKET) : socket_(socket) {}
  ~UniqueSocket() {
    if (valid()) systemCalls().closeSocket(socket_);
  }
  UniqueSocket(const UniqueSocket&) = delete;
  UniqueSocket& operator=(const UniqueSocket&) = delete;
  UniqueSocket& operator=(UniqueSocket&& other) noexcept {
    // The swap hands the old socket to other, whose destructor closes it. Assigning an empty
    // temporary therefore closes the current socket at the end of that statement.
    std::swap(socket_, other.socket_);
    return *this;
  }

  SOCKET get() const { return socket_; }
  bool valid() const { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_;
};

// One accepted connection, which owns its socket. The waiting is done in waitOn, so that both
// directions are bounded by time, and recv and send themselves are meant to return at once.
class Win32SocketConnection : public SocketConnection {
 public:
  Win32SocketConnection(SOCKET socket, std::string peer,
                        std::chrono::milliseconds sendLimit)
      : socket_(socket), peer_(std::move(peer)), sendLimit_(sendLimit) {
    // Without this a send larger than the free buffer space could block past the send limit.
    u_long nonBlocking = 1;
    systemCalls().ioctlSocket(socket, FIONBIO, &nonBlocking);
    int size = kSendBuffer;
    systemCalls().setSocketOption(socket, SOL_SOCKET, SO_SNDBUF,
                                  reinterpret_cast<const char*>(&size),
                                  sizeof size);
  }

  Arrival receive(std::chrono::milliseconds wait, Text& bytes) override {
    int ready = waitOn(socket_.get(), false, wait);
    if (ready == 0) return Arrival::kNothingYet;
    if (ready < 0) return Arrival::kEnd;
    char buffer[4096];
    int got = systemCalls().recv(socket_.get(), buffer, sizeof buffer, 0);
    // Select may report a socket ready and recv still find nothing. That counts as no bytes yet,
    // not as the end of the connection.
    if (got < 0 && systemCalls().wsaGetLastError() == WSAEWOULDBLOCK) {
      return Arrival::kNothingYet;
    }
    // Zero means the peer closed its side in order; a negative result here is a real error. Both
    // end the connection for the caller.
    if (got <= 0) return Arrival::kEnd;
    bytes.append(buffer, static_cast<std::size_t>(got));
    return Arrival::kBytes;
  }

  bool send(std::string_view bytes) override {
    // One deadline covers the whole of bytes, however many pieces it takes, so a peer that reads
    // slowly cannot renew the limit with each piece. After a false return, part of the bytes may
    // already have gone out.
    auto deadline = std::chrono::steady_clock::now() + sendLimit_;
    while (!bytes.empty()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // Within the last millisecond left rounds to 0, and the wait becomes a single poll rather
      // than a failure.
      if (left.count() < 0 || waitOn(socket_.get(), true, left) <= 0) {
        return false;
      }
      // The cap keeps the size within an int, as Winsock's send takes it.
      int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 65536));
      int put = systemCalls().send(socket_.get(), bytes.data(), size, 0);
      if (put < 0 && systemCalls().wsaGetLastError() == WSAEWOULDBLOCK) {
        continue;
      }
      if (put <= 0) return false;
      // A send may take less than it was offered: if 10000 of 50000 bytes go, the next round
      // offers the other 40000.
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  }

  const std::string& peer() const override { return peer_; }
  // Ends traffic both ways but keeps the socket open, so the handle stays valid until the
  // destructor closes it.
  void hangUp() override { systemCalls().shutdown(socket_.get(), SD_BOTH); }

 private:
  UniqueSocket socket_;
  std::string peer_;
  std::chrono::milliseconds sendLimit_;
};

std::string stopName(int signal) {
  if (signal == SIGINT) return "Ctrl-C";
  if (signal == SIGBREAK) return "Ctrl-Break";
  return "the console's end";
}

// Listens from construction on: Winsock is started first, then the listener is bound, and stop
// requests are caught last, once there is a port to serve. The caller then polls take and
// stopRequest, neither of which starts a thread here.
class Win32ListeningSocket : public ListeningSocket {
 public:
  explicit Win32ListeningSocket(const ListeningOptions& options)
      : sendLimit_(options.sendLimit) {
    WSADATA data;
    if (systemCalls().wsaStartup(MAKEWORD(2, 2), &data) != 0) {
      throw ListeningFailure("cannot start Windows sockets");
    }
    started_ = true;
    SocketAddress address = listeningAddress<Win32Sockets>(options);
    listenOn(address, shownAddress(options));
    catchStopRequests(signals_);
  }

  ~Win32ListeningSocket() override {
    // The listener is closed here by hand because members are destroyed only after this body,
    // which would be after wsaCleanup.
    signals_.reset();
    listener_ = UniqueSocket();
    if (started_) systemCalls().wsaCleanup();
  }

  std::uint16_t port() const override { return port_; }

  // Gives null when no connection came within wait, or when the caller was gone before accept.
  // Only a failed wait throws.
  std::unique_ptr<SocketConnection> take(
      std::chrono::milliseconds wait) override {
    int ready = waitOn(listener_.get(), false, wait);
    if (ready < 0) {
      throw ListeningFailure(withSocketError("cannot wait for connections"));
    }
    if (ready == 0) return nullptr;
    SocketAddress peer;
    SOCKET socket =
        systemCalls().accept(listener_.get(), peer.get(), &peer.size);
    if (socket == INVALID_SOCKET) return nullptr;  // gone before it was taken
    // accept takes no flag against inheritance as wsaSocket does, so it is cleared on the handle
    // afterwards. An inherited copy would keep the connection open after this side closed it.
    systemCalls().setHandleInformation(reinterpret_cast<HANDLE>(socket),
                                       HANDLE_FLAG_INHERIT, 0);
    return std::make_unique<Win32SocketConnection>(socket, addressText(peer),
                                                   sendLimit_);
  }

  std::optional<std::string> stopRequest() override {
    // The first request is remembered, so later calls give the same answer without taking another
    // signal.
    if (!stop_) {
      if (std::optional<int> signal = signals_->take()) {
        stop_ = stopName(*signal);
      }
    }
    return stop_;
  }

 private:
  void listenOn(SocketAddress& address, const std::string& shown) {
    listener_ = UniqueSocket(systemCalls().wsaSocket(
        address.storage.ss_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
        WSA_FLAG_NO_HANDLE_INHERIT));
    if (!listener_.valid()) {
      throw ListeningFailure(withSocketError("cannot make a socket"));
    }
    // The port is this program's alone while it listens.
    BOOL on = TRUE;
    // This has to be set before bind to have any effect on it.
    systemCalls().setSocketOption(
        listener_.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
        reinterpret_cast<const char*>(&on), sizeof on);
    if (systemCalls().bind(listener_.get(), address.get(), address.size) != 0 ||
        systemCalls().listen(listener_.get(), kListenBacklog) != 0) {
      throw ListeningFailure(withSocketError("cannot listen on " + shown));
    }
    SocketAddress bound;
    // If the address asks for port 0, the system chooses a free port, and the bound address is
    // where that number can be read.
    if (systemCalls().getSocketName(listener_.get(), bound.get(),
                                    &bound.size) != 0) {
      throw ListeningFailure(withSocketError("cannot listen on " + shown));
    }
    port_ = portOf<sockaddr_in, sockaddr_in6>(bound.storage, AF_INET6);
  }

  std::chrono::milliseconds sendLimit_;
  bool started_ = false;
  UniqueSocket listener_;
  std::uint16_t port_ = 0;
  std::optional<ServerSignals> signals_;
  std::optional<std::string> stop_;
};

}  // namespace

// Throws ListeningFailure if Winsock, the socket, the bind or the listen fails, so a returned
// object is already listening.
std::unique_ptr<ListeningSocket> openListeningSocket(
    const ListeningOptions& options) {
  return std::make_unique<Win32ListeningSocket>(options);
}

}  // namespace korvan
