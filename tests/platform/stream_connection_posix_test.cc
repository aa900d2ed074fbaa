/*
 * Runs PosixStreamConnection on one end of a socket pair while the test plays the user at the
 * other. The same descriptor serves for input and output, and the error stream is what varies: a
 * copy of standard error, a copy of the connection itself, or a separate socket. Reading the far
 * end shows exactly which bytes got through.
 */
#include "platform/stream_connection_posix.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace korvan {
namespace {

using std::chrono::milliseconds;

// Both ends of a connected socket pair, closed when the test ends.
struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
  ~SocketPair() {
    for (int end : ends) {
      if (end >= 0) close(end);
    }
  }
  void closeUser() {
    close(ends[1]);
    // The -1 keeps the destructor from closing this number a second time, when it might already
    // belong to another descriptor.
    ends[1] = -1;
  }
  int ends[2] = {-1, -1};
};

TEST(PosixStreamConnectionTest, BytesComeAndGoUntilTheUserHasGone) {
  SocketPair pair;
  int error = dup(STDERR_FILENO);
  PosixStreamConnection connection(pair.ends[0], pair.ends[0], error);
  Text bytes;
  EXPECT_EQ(connection.receive(milliseconds(10), bytes), Arrival::kNothingYet);
  ASSERT_EQ(write(pair.ends[1], "AT U\r\n", 6), 6);
  EXPECT_EQ(connection.receive(milliseconds(1000), bytes), Arrival::kBytes);
  EXPECT_EQ(bytes, "AT U\r\n");
  EXPECT_TRUE(connection.send("reply\r\n"));
  char got[16] = {};
  EXPECT_EQ(read(pair.ends[1], got, sizeof got), 7);
  pair.closeUser();
  EXPECT_EQ(connection.receive(milliseconds(1000), bytes), Arrival::kEnd);
  // No SIGPIPE: the user is simply no longer there.
  EXPECT_FALSE(connection.send("more\r\n"));
  close(error);
}

TEST(PosixStreamConnectionTest, ReportsNeverGoDownTheConnection) {
  SocketPair pair;
  int error = dup(pair.ends[0]);  // as inetd gives it: the socket again
  PosixStreamConnection connection(pair.ends[0], pair.ends[0], error);
  ASSERT_EQ(write(error, "report\n", 7), 7);
  EXPECT_TRUE(connection.send("reply"));
  char got[32] = {};
  // Had the report gone down the connection, its 7 bytes would lie ahead of the reply and this
  // read would return 12, not 5.
  EXPECT_EQ(read(pair.ends[1], got, sizeof got), 5);
  EXPECT_STREQ(got, "reply");
  close(error);
}

TEST(PosixStreamConnectionTest, AnErrorStreamOfItsOwnIsLeftAlone) {
  SocketPair pair, log;
  PosixStreamConnection connection(pair.ends[0], pair.ends[0], log.ends[0]);
  ASSERT_EQ(write(log.ends[0], "report\n", 7), 7);
  char got[16] = {};
  EXPECT_EQ(read(log.ends[1], got, sizeof got), 7);
}

}  // namespace
}  // namespace korvan
