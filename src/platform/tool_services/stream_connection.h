// The user's side of a session: what the user types comes in, what the
// session writes goes out.
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_STREAM_CONNECTION_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_STREAM_CONNECTION_H_

#include <chrono>
#include <memory>
#include <string_view>

#include "common/text.h"

namespace korvan {

enum class Arrival { kBytes, kEnd, kNothingYet };

class StreamConnection {
 public:
  virtual ~StreamConnection() = default;
  // Waits up to wait for bytes and appends them to bytes: kBytes, kEnd when
  // the user has gone (end of input or a broken connection), kNothingYet
  // when the wait passed without any.
  virtual Arrival receive(std::chrono::milliseconds wait, Text& bytes) = 0;
  // Sends every byte; false once the user can no longer be reached, or has
  // not taken them all within the connection's send limit.
  virtual bool send(std::string_view bytes) = 0;
};

// The connection a service started by inetd or a socket unit is given: its
// standard input and output. Reports the program writes on its standard
// error never reach the user. A user who does not take a whole send within
// sendLimit is taken for gone, and little is queued for a user who does not
// read: what one connection can make the program do is bounded by what the
// user takes.
std::unique_ptr<StreamConnection> standardStreamConnection(
    std::chrono::milliseconds sendLimit);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_STREAM_CONNECTION_H_
