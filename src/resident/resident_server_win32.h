// The resident program's side of the multiplex pipe on Windows: it claims the
// pipe of one multiplex id, then answers every call frame by handing the call
// to a Multiplex (the resident program itself) and sending back what it
// left. Each caller is served on a thread of its own within its deadline, so
// a caller that stalls holds up nobody else; the resident program itself is
// called by one caller at a time.
#ifndef KORVAN_RESIDENT_RESIDENT_SERVER_WIN32_H_
#define KORVAN_RESIDENT_RESIDENT_SERVER_WIN32_H_

#include <windows.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/multiplex.h"
#include "platform/multiplex_pipe_win32.h"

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

// Where this user's resident programs are found: the start of their pipe
// names, \\.\pipe\korvan-<SID>.
inline std::string multiplexSocketDirectory() { return multiplexPipePrefix(); }

using ServerLog = std::function<void(std::string_view line)>;

struct MultiplexServerOptions {
  std::string prefix;  // the start of the pipe name
  std::uint8_t id = 0;
  // How long one caller may take from connecting to its answer.
  std::chrono::milliseconds callerLimit = kConversationLimit;
  // The most callers served at once; more wait for a free pipe instance.
  std::size_t callerCount = 128;
};

class MultiplexServer {
 public:
  // Claims the pipe: refuses while a live program serves it, then creates
  // its first instance, owned by this user and open to this user alone. A
  // refusal is logged and raised as the failure's error number.
  MultiplexServer(MultiplexServerOptions options, ServerLog log);
  ~MultiplexServer();
  MultiplexServer(const MultiplexServer&) = delete;
  MultiplexServer& operator=(const MultiplexServer&) = delete;

  const std::string& socketPath() const { return name_; }

  // Answers calls through handler until SIGTERM or SIGINT arrives, and
  // returns that signal; SIGBREAK calls reload, which must not block.
  int serve(Multiplex& handler, ServerSignals& signals,
            const std::function<void()>& reload);

 private:
  UniqueHandle newInstance(bool first);
  [[noreturn]] void refuse(int number, const std::string& why);

  MultiplexServerOptions options_;
  ServerLog log_;
  std::string name_;
  UniqueHandle waiting_;  // the instance that waits for the next caller
};

}  // namespace korvan

#endif  // KORVAN_RESIDENT_RESIDENT_SERVER_WIN32_H_
