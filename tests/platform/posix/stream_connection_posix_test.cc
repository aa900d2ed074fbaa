#include "platform/posix/stream_connection_posix.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace korvan {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kLimit(200);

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
    ends[1] = -1;
  }
  int ends[2] = {-1, -1};
};

TEST(PosixStreamConnectionTest, BytesComeAndGoUntilTheUserHasGone) {
  SocketPair pair;
  int error = dup(STDERR_FILENO);
  PosixStreamConnection connection(pair.ends[0], pair.ends[0], error, kLimit);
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
  PosixStreamConnection connection(pair.ends[0], pair.ends[0], error, kLimit);
  ASSERT_EQ(write(error, "report\n", 7), 7);
  EXPECT_TRUE(connection.send("reply"));
  char got[32] = {};
  EXPECT_EQ(read(pair.ends[1], got, sizeof got), 5);
  EXPECT_STREQ(got, "reply");
  close(error);
}

TEST(PosixStreamConnectionTest, AnErrorStreamOfItsOwnIsLeftAlone) {
  SocketPair pair, log;
  PosixStreamConnection connection(pair.ends[0], pair.ends[0], log.ends[0],
                                   kLimit);
  ASSERT_EQ(write(log.ends[0], "report\n", 7), 7);
  char got[16] = {};
  EXPECT_EQ(read(log.ends[1], got, sizeof got), 7);
}

// A user who never reads cannot hold a send: it gives up once the limit has
// passed, on a socket and on a pipe alike, and leaves little queued.
TEST(PosixStreamConnectionTest, AUserWhoDoesNotReadIsGoneAfterTheSendLimit) {
  SocketPair pair;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  int error = dup(STDERR_FILENO);
  PosixStreamConnection onSocket(pair.ends[0], pair.ends[0], error, kLimit);
  PosixStreamConnection onPipe(pair.ends[0], pipeEnds[1], error, kLimit);
  const std::string reply(1 << 20, 'x');
  for (PosixStreamConnection* connection : {&onSocket, &onPipe}) {
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(connection->send(reply));
    EXPECT_GE(Clock::now() - start, kLimit);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  }
  int buffer = 0;
  socklen_t size = sizeof buffer;
  ASSERT_EQ(getsockopt(pair.ends[0], SOL_SOCKET, SO_SNDBUF, &buffer, &size), 0);
  EXPECT_LE(buffer, 2 * PosixStreamConnection::kSendBuffer);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  close(error);
}

// The limit is for the whole send: a user who reads along gets every byte.
TEST(PosixStreamConnectionTest, AUserWhoReadsAlongGetsAWholeLongReply) {
  SocketPair pair;
  int error = dup(STDERR_FILENO);
  PosixStreamConnection connection(pair.ends[0], pair.ends[0], error,
                                   std::chrono::seconds(20));
  const std::string reply(1 << 20, 'x');
  std::size_t got = 0;
  std::thread user([&] {
    char buffer[4096];
    while (got < reply.size()) {
      ssize_t n = read(pair.ends[1], buffer, sizeof buffer);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  });
  EXPECT_TRUE(connection.send(reply));
  user.join();
  EXPECT_EQ(got, reply.size());
  close(error);
}

}  // namespace
}  // namespace korvan
