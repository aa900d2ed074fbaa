// What a reply becomes on its way to the user through the host: the line
// ends the host wants, and telnet's escape for the byte FFh. The reply's
// other bytes go as they are.
#ifndef KORVAN_ADAPTERS_HOST_OUTPUT_H_
#define KORVAN_ADAPTERS_HOST_OUTPUT_H_

#include <string_view>

#include "common/text.h"

namespace korvan {

enum class LineEnds {
  kCrLf,  // korvan's own, CR LF
  kCr,    // CR alone, for a host that turns each CR into CR LF itself
          // (LinBPQ's PG programs and TRANS applications)
};

// The bytes with each CR LF made the given line end.
Text withLineEnds(std::string_view bytes, LineEnds ends);

// The bytes with each FFh doubled, as telnet sends a data byte FFh; a
// single FFh would start a telnet command.
Text telnetEscaped(std::string_view bytes);

// The bytes with each FFh made "?", for a host that passes no FFh to its
// user: JNOS's telnet gateway drops a lone FFh with the byte after it and
// sends one of IAC IAC back to the service, never to the user.
Text ffReplaced(std::string_view bytes);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_HOST_OUTPUT_H_
