// A connection on two file descriptors, as inetd and systemd's Accept=yes
// sockets give it: standard input and standard output (often one socket).
// A user who has gone makes writes fail with EPIPE, not a signal. Sends wait
// for room in the output up to their limit and never block beyond it; the
// output socket's buffer is kept small (kSendBuffer), so that a user who
// does not read soon holds up the sends rather than letting replies pile up
// in the kernel.
#ifndef KORVAN_PLATFORM_POSIX_STREAM_CONNECTION_POSIX_H_
#define KORVAN_PLATFORM_POSIX_STREAM_CONNECTION_POSIX_H_

#include <sys/types.h>

#include "platform/tool_services/stream_connection.h"

namespace korvan {

class PosixStreamConnection : public StreamConnection {
 public:
  // The output socket's send buffer (the kernel doubles it for its own
  // bookkeeping).
  static constexpr int kSendBuffer = 16 * 1024;

  // When error is the connection too (inetd gives a service the socket as
  // standard input, output and error), error is put on /dev/null, so that
  // no report meant for the host's log reaches the user.
  PosixStreamConnection(int input, int output, int error,
                        std::chrono::milliseconds sendLimit);
  Arrival receive(std::chrono::milliseconds wait, Text& bytes) override;
  bool send(std::string_view bytes) override;

 private:
  // Writes what the output takes now, at most; the count, or -1.
  ssize_t writeSome(std::string_view bytes);

  int input_;
  int output_;
  std::chrono::milliseconds sendLimit_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_STREAM_CONNECTION_POSIX_H_
