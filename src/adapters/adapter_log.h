// The lines the adapters write to the host's log, their standard error
// (which the host, inetd, systemd or the sysop's wrapper keeps). Each is one
// event and begins with the time in UTC, the program and, when it is known,
// the user's call:
//
//   2027-01-02 13:25:07Z korvan-pg: Q1ABC: korvan left no reply for AT U: ...
//   2027-01-02 13:25:07Z korvan-session: listening on port 8011
#ifndef KORVAN_ADAPTERS_ADAPTER_LOG_H_
#define KORVAN_ADAPTERS_ADAPTER_LOG_H_

#include <chrono>
#include <ostream>
#include <string_view>

#include "common/text.h"

namespace korvan {

// "2027-01-02 13:25:07Z": the time in UTC, to the second.
Text logTimeStamp(std::chrono::system_clock::time_point when);

// The log line for an event at that time, with its line end; callSign may be
// empty (not known, or a host that sends none).
Text logLine(std::chrono::system_clock::time_point when,
             std::string_view program, std::string_view callSign,
             std::string_view text);

// Writes the log line for an event now, in one piece, and flushes it.
void writeLogLine(std::ostream& log, std::string_view program,
                  std::string_view callSign, std::string_view text);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_ADAPTER_LOG_H_
