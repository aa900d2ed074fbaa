// korvan-session --listen: the program takes its users' TCP connections
// itself, where no inetd or socket unit starts it for each (BPQ32 on
// Windows, a small host), and serves each connection as one session, beside
// the others and with the limits of a session under inetd.
#ifndef KORVAN_ADAPTERS_SESSION_LISTENER_H_
#define KORVAN_ADAPTERS_SESSION_LISTENER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "adapters/adapter_options.h"
#include "adapters/answerer.h"
#include "adapters/session.h"
#include "common/text.h"
#include "platform/tool_services/host_access.h"
#include "platform/tool_services/listening_server.h"

namespace korvan {

inline constexpr std::size_t kMostSessionsAtOnce = 64;
inline constexpr std::size_t kMostSessionsLimit = 1000;
// Of them, the most from one address unless --per-address says otherwise
// (0 lifts it: a host that connects all its users from one address).
inline constexpr std::size_t kMostFromOneAddress = 8;
// The longest a session lasts unless --longest says otherwise, as the
// session unit's RuntimeMaxSec=1h.
inline constexpr std::chrono::seconds kLongestSession(3600);
inline constexpr std::uint64_t kLongestSessionLimit = 604800;

// The address of --listen: PORT (on the loopback address 127.0.0.1),
// ADDR:PORT or [IPV6]:PORT; port 0 lets the system pick one. Nothing, with
// the problem in plain words, when the text is none of these.
std::optional<ListeningOptions> readListenAddress(std::string_view text,
                                                  Text& problem);

// --listen ADDR:PORT, --max N (default kMostSessionsAtOnce) and
// --per-address N (default kMostFromOneAddress), with the session's idle
// limit as the limit of each send, and --longest SECONDS (default
// kLongestSession) into settings; nothing without --listen. A value it
// cannot take becomes options.problem.
std::optional<ListeningOptions> listeningOf(AdapterOptions& options,
                                            SessionSettings& settings);

// Makes the answerer of one session; called on the session's own thread.
using AnswererMaker = std::function<std::unique_ptr<Answerer>()>;

// korvan's answerers in the BBS directory, entered now, each with services
// of its own and the reply names the process shares; nothing, and the
// why, when the directory cannot be entered: no user would get an answer,
// so --listen does not start.
StatusOr<AnswererMaker> korvanAnswerers(std::string_view bbsDirectory,
                                        HostAccess& host);

// Listens, tells on errors which port, then serves sessions until the
// program is asked to stop, and tells what asked: exit code 0. Each
// session's reports go to errors as they come, a whole line at a time, so
// that those of sessions at once never mix. 1, told on errors, when it
// cannot listen.
int serveSessions(const ListeningOptions& listening,
                  const SessionSettings& settings,
                  const AnswererMaker& makeAnswerer, std::ostream& errors);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_SESSION_LISTENER_H_
