// korvan-session's work for one user: the host sends the user's call sign
// (CALL or CALL-SSID) as the first line, unless told not to, then what the
// user types, a line at a time. The session greets with the hint, answers each
// line and leaves on a leaving word (request_words), at the end of input,
// when BPQ says the user has gone ("*** Disconnected from Stream N", which
// gets no answer), after the idle limit without a line, or on a line longer
// than the longest. What it sends has each FFh doubled, as telnet carries
// that byte, or made "?" for a host that passes none.
#ifndef KORVAN_ADAPTERS_SESSION_H_
#define KORVAN_ADAPTERS_SESSION_H_

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>

#include "adapters/answerer.h"
#include "adapters/host_output.h"
#include "platform/tool_services/stream_connection.h"

namespace korvan {

struct SessionSettings {
  std::chrono::milliseconds idle = std::chrono::minutes(10);
  std::size_t longestLine = 1000;
  // False when the host sends no call-sign line (BPQ's NOCALL): the
  // session greets at once and asks without a call sign.
  bool callSignLine = true;
  // CR alone for a host that turns each CR into CR LF (BPQ's TRANS mode).
  LineEnds lineEnds = LineEnds::kCrLf;
  // The longest a session may last, if any: what a unit's RuntimeMaxSec is
  // to a session it starts, for the sessions of --listen.
  std::optional<std::chrono::milliseconds> longest;
  // False for a host that passes no byte FFh to its user (JNOS): each is
  // sent as "?" instead of doubled.
  bool hostPassesFf = true;
};

enum class SessionEnd {
  kLeft,          // a leaving word
  kEndOfInput,    // the user or the host closed the connection
  kHostSaidGone,  // BPQ's "*** Disconnected from Stream N"
  kIdle,          // no line within the idle limit
  kLineTooLong,   // a line longer than the longest
  kNoCallSign,    // the first line is no call sign
  kUserGone,      // a reply could not be sent
  kLongest,       // the session lasted the longest it may
};

// A request korvan leaves no reply for gets the line kUnavailable, and the
// session goes on; the trouble goes to errors at once, a line each, and a
// trouble told already is counted instead, its count told when the session
// ends. An end on the idle limit, the longest session, an overlong line or a
// first line that is no call sign is told to the user in one line before the
// session closes, and to errors; the user's leaving, the end of input and a
// user who has gone are not.
SessionEnd runSession(StreamConnection& connection, Answerer& answerer,
                      const SessionSettings& settings, std::ostream& errors);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_SESSION_H_
