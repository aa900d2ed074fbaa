// The resident server on POSIX: a Unix-domain stream socket, mux-HH in the
// socket directory of this user, and the signals that stop the program or
// make it load its database again.
#ifndef KORVAN_PLATFORM_POSIX_RESIDENT_SERVER_POSIX_H_
#define KORVAN_PLATFORM_POSIX_RESIDENT_SERVER_POSIX_H_

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/multiplex.h"
#include "platform/posix/multiplex_socket_posix.h"
#include "platform/tool_services/resident_server.h"

namespace korvan {

// SIGTERM, SIGINT and SIGHUP, caught for the life of the object and queued
// on a pipe that the server watches. Objects nest: the latest catches the
// signals, and one that goes hands them back to the one before.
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
  int previousWriteEnd_ = -1;
  std::array<struct sigaction, 3> previous_{};
};

class ResidentServerPosix : public ResidentServer {
 public:
  // Creates the socket directory (mode 0700) when it is missing, refuses an
  // untrusted one, refuses while a live program answers on the socket or
  // something that is no socket is in its place; then catches the signals.
  ResidentServerPosix(ResidentServerOptions options, ServerLog log);
  // Removes the socket, unless another program has put its own in its place.
  ~ResidentServerPosix() override;

  const std::string& address() const override { return path_; }
  // Removes a stale socket, then listens.
  void open() override;
  std::string serve(Multiplex& handler,
                    const std::function<void()>& reload) override;

 private:
  void claimDirectory();
  // Whether a socket nobody answers on is left in the socket's place.
  bool staleSocketLeft();
  void removeStaleSocket();
  void listenOnSocket();
  std::string alreadyServed() const;

  ResidentServerOptions options_;
  ServerLog log_;
  std::string path_;
  std::optional<ServerSignals> signals_;
  UniqueFd listener_;
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_RESIDENT_SERVER_POSIX_H_
