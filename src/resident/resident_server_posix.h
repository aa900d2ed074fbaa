// The resident program's side of the multiplex socket: it claims the socket
// of one multiplex id, then answers every call frame by handing the call to a
// Multiplex (the resident program itself) and sending back what it left.
// Callers are served side by side, each within its own deadline, so a
// caller that stalls holds up nobody else.
#ifndef KORVAN_RESIDENT_RESIDENT_SERVER_POSIX_H_
#define KORVAN_RESIDENT_RESIDENT_SERVER_POSIX_H_

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/multiplex.h"
#include "platform/multiplex_socket_posix.h"

namespace korvan {

// SIGTERM, SIGINT and SIGHUP, caught for the life of the object and queued
// on a pipe that the server watches. Only one may live at a time.
class ServerSignals {
 public:
  ServerSignals();
  ~ServerSignals();
  ServerSignals(const ServerSignals&) = delete;
  ServerSignals& operator=(const ServerSignals&) = delete;

  // The descriptor that becomes readable when a signal is queued.
  int fd() const { return readEnd_.get(); }
  // The next queued signal, or nothing.
  std::optional<int> take();
  // Queues a signal as if it had arrived (safe in a signal handler).
  static void queue(int signal);

 private:
  UniqueFd readEnd_;
  UniqueFd writeEnd_;
  std::array<struct sigaction, 3> previous_{};
};

using ServerLog = std::function<void(std::string_view line)>;

struct MultiplexServerOptions {
  std::string directory;
  std::uint8_t id = 0;
  // How long one caller may take from connecting to its answer.
  std::chrono::milliseconds callerLimit = kConversationLimit;
  // The most callers served at once; more wait in the listen queue.
  std::size_t callerCount = 128;
};

class MultiplexServer {
 public:
  // Claims the socket: creates the directory (mode 0700) when it is missing,
  // refuses an untrusted one, refuses while a live program answers on the
  // socket, removes a stale one, then listens. A refusal is logged and
  // raised as the failure's error number.
  MultiplexServer(MultiplexServerOptions options, ServerLog log);
  // Removes the socket, unless another program has put its own in its place.
  ~MultiplexServer();
  MultiplexServer(const MultiplexServer&) = delete;
  MultiplexServer& operator=(const MultiplexServer&) = delete;

  const std::string& socketPath() const { return path_; }

  // Answers calls through handler until SIGTERM or SIGINT arrives, and
  // returns that signal; SIGHUP calls reload, which must not block.
  int serve(Multiplex& handler, ServerSignals& signals,
            const std::function<void()>& reload);

 private:
  void claimDirectory();
  void clearStaleSocket();
  void listenOnSocket();
  [[noreturn]] void refuse(int number, const std::string& why);

  MultiplexServerOptions options_;
  ServerLog log_;
  std::string path_;
  UniqueFd listener_;
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
};

}  // namespace korvan

#endif  // KORVAN_RESIDENT_RESIDENT_SERVER_POSIX_H_
