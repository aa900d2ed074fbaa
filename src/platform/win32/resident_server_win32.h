// The resident server on Windows: the named pipe of one multiplex id,
// \\.\pipe\korvan-<SID>-mux-HH, and the console events that stop the
// program or make it load its database again. Each caller is served on a
// thread of its own within its deadline, so a caller that stalls holds up
// nobody else; the resident program itself is called by one caller at a
// time.
#ifndef KORVAN_PLATFORM_WIN32_RESIDENT_SERVER_WIN32_H_
#define KORVAN_PLATFORM_WIN32_RESIDENT_SERVER_WIN32_H_

#include <windows.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include "platform/multiplex.h"
#include "platform/tool_services/resident_server.h"
#include "platform/win32/multiplex_pipe_win32.h"

namespace korvan {

// What the console asks of the program, as the POSIX signals they stand
// for: Ctrl-C is SIGINT; closing the console, logging off and shutting down
// are SIGTERM; Ctrl-Break is SIGBREAK, which reloads as SIGHUP does on
// POSIX. Caught for the life of the object; only one may live at a time.
class ServerSignals {
 public:
  ServerSignals();
  ~ServerSignals();
  ServerSignals(const ServerSignals&) = delete;
  ServerSignals& operator=(const ServerSignals&) = delete;

  // Signalled while a queued signal waits to be taken.
  HANDLE event() const { return event_.get(); }
  // The next queued signal, or nothing.
  std::optional<int> take();
  // Queues a signal as if it had arrived.
  static void queue(int signal);

 private:
  UniqueHandle event_;
};

class ResidentServerWin32 : public ResidentServer {
 public:
  // Refuses while a live program serves the pipe; then catches the console
  // events. The options' directory is the start of the pipe name (empty:
  // multiplexPipePrefix()).
  ResidentServerWin32(ResidentServerOptions options, ServerLog log);
  ~ResidentServerWin32() override = default;

  const std::string& address() const override { return name_; }
  // Creates the pipe's first instance, owned by this user and open to this
  // user alone.
  void open() override;
  std::string serve(Multiplex& handler,
                    const std::function<void()>& reload) override;

 private:
  UniqueHandle newInstance(bool first);
  std::string alreadyServed() const;

  ResidentServerOptions options_;
  ServerLog log_;
  std::string name_;
  std::optional<ServerSignals> signals_;
  UniqueHandle waiting_;  // the instance that waits for the next caller
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_RESIDENT_SERVER_WIN32_H_
