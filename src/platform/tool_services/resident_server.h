// The resident program's server: it claims the place where callers reach
// the resident program of one multiplex id, then answers every call by
// handing it to a Multiplex (the resident program itself) and sending back
// what it left. Callers are served side by side, each within its own
// deadline, so a caller that stalls holds up nobody else. The host system's
// implementation is chosen by the build (resident_server_posix.cc,
// resident_server_win32.cc).
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_RESIDENT_SERVER_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_RESIDENT_SERVER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/multiplex.h"
#include "platform/multiplex_caller.h"

namespace korvan {

// A failure of the server, in the words the sysop reads.
class ResidentFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the server tells what it did on its own (a stale socket removed),
// one whole sentence a line.
using ServerLog = std::function<void(std::string_view line)>;

struct ResidentServerOptions {
  // Where callers look for resident programs; empty: where those of this
  // user look (on POSIX, multiplexSocketDirectory()).
  std::string directory;
  std::uint8_t id = 0;
  // How long one caller may take from connecting to its answer.
  std::chrono::milliseconds callerLimit = kConversationLimit;
  // The most callers served at once; more wait their turn.
  std::size_t callerCount = 128;
};

class ResidentServer {
 public:
  virtual ~ResidentServer() = default;

  // Where callers reach the server (the socket's path).
  virtual const std::string& address() const = 0;

  // From now on callers reach this server; they wait for serve to answer.
  // Raises ResidentFailure when the place cannot be taken.
  virtual void open() = 0;

  // Answers calls through handler until the program is asked to stop, and
  // names what asked (SIGTERM, SIGINT). A request to load the database again
  // (SIGHUP) calls reload, which must not block. Raises ResidentFailure.
  virtual std::string serve(Multiplex& handler,
                            const std::function<void()>& reload) = 0;
};

// What korvan-callbook's help tells of this host's server: how it is
// reached, who may call it, and how the sysop stops it or has it load the
// database again. "Socket:" or "Pipe:" and "Signals:" or "Console:", each a
// heading and its lines, a blank line between them.
std::string_view residentServerHelp();

// The signal that stops a server as its log names it: "SIGTERM", "SIGINT",
// else "signal N".
std::string stopSignalName(int signal);

// The refusal when a live program already serves the id at address.
std::string alreadyServedText(std::uint8_t id, const std::string& address);

// Claims the id for this program before anything slow is done: the place
// for callers is made ready (refused when it cannot be trusted) and nobody
// may already answer under the id. From here on, requests to stop or load
// again are caught and kept for serve. Nothing answers callers until open.
// Raises ResidentFailure, in words that say what is wrong.
std::unique_ptr<ResidentServer> claimResidentServer(
    ResidentServerOptions options, ServerLog log);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_RESIDENT_SERVER_H_
