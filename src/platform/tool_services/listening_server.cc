#include "platform/tool_services/listening_server.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <list>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/tool_services/listening_socket.h"

namespace korvan {
namespace {

using Clock = std::chrono::steady_clock;

// How often the listening thread looks for a stop request and for
// connections that have ended, when no connection comes.
constexpr std::chrono::milliseconds kLookAround(100);

// One connection and the thread that serves it.
struct Served {
  std::unique_ptr<SocketConnection> connection;
  std::string address;  // the peer's, without the port
  std::thread thread;
  // Set as the service ends, before its user sees the end: the connection
  // no longer counts against the limits.
  std::atomic<bool> ending{false};
  std::atomic<bool> finished{false};
  // What made the service give up, for the log; set before finished.
  std::string failure;
};

// The address part of a peer's "ADDR:PORT" or "[IPV6]:PORT".
std::string addressOf(const std::string& peer) {
  return peer.substr(0, peer.rfind(':'));
}

// The connections closed for one reason, told at a bounded rate: the first
// at once, the rest within kRefusalsToldEvery after it as one line with
// their count and the last of them.
class Refusals {
 public:
  Refusals(const ListeningLog& log, const ServerClock& now)
      : log_(log), now_(now) {}

  void closed(std::string line) {
    if (untold_ == 0 &&
        (!lastTold_ || now_() - *lastTold_ >= kRefusalsToldEvery)) {
      tell(line);
      return;
    }
    ++untold_;
    lastUntold_ = std::move(line);
  }

  // Tells those not yet told, once the time has come or when told to.
  void tellUntold(bool now) {
    if (untold_ == 0) return;
    if (!now && now_() - *lastTold_ < kRefusalsToldEvery) return;
    std::string count = std::to_string(untold_);
    untold_ = 0;
    tell(count + (count == "1" ? " more connection" : " more connections") +
         " closed since, the last: " + lastUntold_);
  }

 private:
  void tell(const std::string& line) {
    lastTold_ = now_();
    log_(line);
  }

  const ListeningLog& log_;
  const ServerClock& now_;
  std::optional<Clock::time_point> lastTold_;
  std::size_t untold_ = 0;
  std::string lastUntold_;
};

class ThreadedServer : public ListeningServer {
 public:
  ThreadedServer(std::unique_ptr<ListeningSocket> socket,
                 const ListeningOptions& options, ListeningLog log,
                 ThreadStart start, ServerClock now)
      : socket_(std::move(socket)),
        most_(options.most),
        mostFromOneAddress_(options.mostFromOneAddress),
        log_(std::move(log)),
        start_(std::move(start)),
        now_(std::move(now)) {}
  ~ThreadedServer() override { endAll(); }

  std::uint16_t port() const override { return socket_->port(); }

  std::string serve(const ConnectionService& service) override {
    try {
      return serveUntilStopped(service);
    } catch (...) {
      endAll();  // no thread outlives the service it was given
      throw;
    }
  }

 private:
  std::string serveUntilStopped(const ConnectionService& service) {
    for (;;) {
      if (std::optional<std::string> stop = socket_->stopRequest()) {
        endAll();
        return *stop;
      }
      joinFinished();
      tellRefusals(false);
      std::unique_ptr<SocketConnection> connection = socket_->take(kLookAround);
      if (!connection) continue;
      joinFinished();
      std::string address = addressOf(connection->peer());
      if (servedFrom({}) >= most_) {
        closeFull(*connection);
      } else if (mostFromOneAddress_ > 0 &&
                 servedFrom(address) >= mostFromOneAddress_) {
        closeFromAddress(*connection, address);
      } else {
        start(std::move(connection), std::move(address), service);
      }
    }
  }

  void start(std::unique_ptr<SocketConnection> connection, std::string address,
             const ConnectionService& service) {
    auto served = std::make_unique<Served>();
    served->connection = std::move(connection);
    served->address = std::move(address);
    Served& one = *served;
    try {
      one.thread = start_([&one, &service] {
        try {
          service(*one.connection, one.connection->peer());
        } catch (const std::exception& failure) {
          one.failure = failure.what();
        }
        // The user sees the end now, not when the listening thread next
        // looks around and closes the connection.
        one.ending = true;
        one.connection->hangUp();
        one.finished = true;
      });
    } catch (const std::system_error& failure) {
      noThread_.closed(closedLine(*one.connection) + "no thread to serve it (" +
                       failure.what() + ")");
      return;
    }
    served_.push_back(std::move(served));
  }

  // The connections still served from address, or from any when it is
  // empty.
  std::size_t servedFrom(const std::string& address) const {
    std::size_t count = 0;
    for (const auto& served : served_) {
      if (!served->ending && (address.empty() || served->address == address)) {
        ++count;
      }
    }
    return count;
  }

  static std::string closedLine(SocketConnection& connection) {
    return "a connection from " + connection.peer() + " is closed: ";
  }

  void closeFull(SocketConnection& connection) {
    full_.closed(closedLine(connection) + std::to_string(most_) +
                 " connections are served already");
  }

  void closeFromAddress(SocketConnection& connection,
                        const std::string& address) {
    fromOneAddress_.closed(
        closedLine(connection) + std::to_string(mostFromOneAddress_) +
        " connections from " + address + " are served already");
  }

  void tellRefusals(bool now) {
    for (Refusals* refusals : {&full_, &fromOneAddress_, &noThread_}) {
      refusals->tellUntold(now);
    }
  }

  void joinFinished() {
    for (auto it = served_.begin(); it != served_.end();) {
      if (!(*it)->finished) {
        ++it;
        continue;
      }
      join(**it);
      it = served_.erase(it);
    }
  }

  void join(Served& served) {
    served.thread.join();
    if (!served.failure.empty()) {
      log_("the connection from " + served.connection->peer() +
           " ended on a failure: " + served.failure);
    }
  }

  void endAll() {
    for (auto& served : served_) {
      if (!served->finished) served->connection->hangUp();
    }
    for (auto& served : served_) join(*served);
    served_.clear();
    tellRefusals(true);
  }

  std::unique_ptr<ListeningSocket> socket_;
  std::size_t most_;
  std::size_t mostFromOneAddress_;
  ListeningLog log_;
  ThreadStart start_;
  ServerClock now_;
  Refusals full_{log_, now_};
  Refusals fromOneAddress_{log_, now_};
  Refusals noThread_{log_, now_};
  std::list<std::unique_ptr<Served>> served_;
};

}  // namespace

std::string peerText(const char* address, bool isIpv6, std::uint16_t port) {
  // Appended piece by piece: GCC 12 at -O3 takes a literal put in front of
  // a temporary string for an overlapping copy (-Werror=restrict).
  std::string text;
  if (isIpv6) text += '[';
  text += address;
  if (isIpv6) text += ']';
  text += ':';
  text += std::to_string(port);
  return text;
}

std::thread startThread(std::function<void()> work) {
  return std::thread(std::move(work));
}

std::unique_ptr<ListeningServer> serverOn(
    std::unique_ptr<ListeningSocket> socket, const ListeningOptions& options,
    ListeningLog log, ThreadStart start, ServerClock now) {
  return std::make_unique<ThreadedServer>(std::move(socket), options,
                                          std::move(log), std::move(start),
                                          std::move(now));
}

std::unique_ptr<ListeningServer> listenForConnections(
    const ListeningOptions& options, ListeningLog log) {
  return serverOn(openListeningSocket(options), options, std::move(log));
}

}  // namespace korvan
