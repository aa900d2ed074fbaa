#include "platform/tool_services/listening_server.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <list>
#include <thread>
#include <utility>

#include "platform/tool_services/listening_socket.h"

namespace korvan {
namespace {

// How often the listening thread looks for a stop request and for
// connections that have ended, when no connection comes.
constexpr std::chrono::milliseconds kLookAround(100);

// One connection and the thread that serves it.
struct Served {
  std::unique_ptr<SocketConnection> connection;
  std::thread thread;
  std::atomic<bool> finished{false};
  // What made the service give up, for the log; set before finished.
  std::string failure;
};

class ThreadedServer : public ListeningServer {
 public:
  ThreadedServer(std::unique_ptr<ListeningSocket> socket, std::size_t most,
                 ListeningLog log)
      : socket_(std::move(socket)), most_(most), log_(std::move(log)) {}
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
      std::unique_ptr<SocketConnection> connection = socket_->take(kLookAround);
      if (!connection) continue;
      joinFinished();
      if (served_.size() >= most_) {
        refuse(*connection);
        continue;
      }
      start(std::move(connection), service);
    }
  }

  void start(std::unique_ptr<SocketConnection> connection,
             const ConnectionService& service) {
    auto served = std::make_unique<Served>();
    served->connection = std::move(connection);
    Served& one = *served;
    one.thread = std::thread([&one, &service] {
      try {
        service(*one.connection, one.connection->peer());
      } catch (const std::exception& failure) {
        one.failure = failure.what();
      }
      one.finished = true;
    });
    served_.push_back(std::move(served));
  }

  void refuse(SocketConnection& connection) {
    log_("a connection from " + connection.peer() + " is closed: " +
         std::to_string(most_) + " connections are served already");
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
  }

  std::unique_ptr<ListeningSocket> socket_;
  std::size_t most_;
  ListeningLog log_;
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

std::unique_ptr<ListeningServer> listenForConnections(
    const ListeningOptions& options, ListeningLog log) {
  return std::make_unique<ThreadedServer>(openListeningSocket(options),
                                          options.most, std::move(log));
}

}  // namespace korvan
