// A connection on two file descriptors, as inetd and systemd's Accept=yes
// sockets give it: standard input and standard output (often one socket).
// A user who has gone makes writes fail with EPIPE, not a signal.
#ifndef KORVAN_PLATFORM_STREAM_CONNECTION_POSIX_H_
#define KORVAN_PLATFORM_STREAM_CONNECTION_POSIX_H_

#include "platform/stream_connection.h"

namespace korvan {

class PosixStreamConnection : public StreamConnection {
 public:
  // When error is the connection too (inetd gives a service the socket as
  // standard input, output and error), error is put on /dev/null, so that
  // no report meant for the host's log reaches the user.
  PosixStreamConnection(int input, int output, int error);
  Arrival receive(std::chrono::milliseconds wait, Text& bytes) override;
  bool send(std::string_view bytes) override;

 private:
  int input_;
  int output_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_STREAM_CONNECTION_POSIX_H_
