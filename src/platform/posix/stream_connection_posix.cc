/*
 * Carries a byte stream over two descriptors, with a time limit on waiting for input and on
 * sending each block of output. The constructor prepares the descriptors; after that, receive()
 * and send() both poll before they transfer anything.
 */
#include "platform/posix/stream_connection_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/posix/system_calls_posix.h"

namespace korvan {

namespace {

bool sameFile(int one, int other) {
  struct stat a {
  }, b{};
  // Device and inode together identify a file, so two descriptor numbers can be found to share one
  // connection.
  return systemCalls().fstat(one, &a) == 0 &&
         systemCalls().fstat(other, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

std::unique_ptr<StreamConnection> standardStreamConnection(
    std::chrono::milliseconds sendLimit) {
  return std::make_unique<PosixStreamConnection>(STDIN_FILENO, STDOUT_FILENO,
                                                 STDERR_FILENO, sendLimit);
}

PosixStreamConnection::PosixStreamConnection(
    int input, int output, int error, std::chrono::milliseconds sendLimit)
    : input_(input), output_(output), sendLimit_(sendLimit) {
  // Writing to a closed pipe then fails with EPIPE and send() returns false, instead of the signal
  // ending the process.
  systemCalls().signal(SIGPIPE, SIG_IGN);
  // Fails harmlessly when the output is no socket (a pipe, a terminal).
  int size = kSendBuffer;
  systemCalls().setsockopt(output, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  if (sameFile(output, error)) {
    // Error messages would otherwise mix with the stream. Putting /dev/null in the descriptor's
    // place, not just closing it, keeps a later open from being given that number.
    int nowhere = systemCalls().open("/dev/null", O_WRONLY | O_CLOEXEC, 0);
    if (nowhere >= 0) {
      systemCalls().dup2(nowhere, error);
      systemCalls().close(nowhere);
    }
  }
}

Arrival PosixStreamConnection::receive(std::chrono::milliseconds wait,
                                       Text& bytes) {
  long long waitMs = wait.count() < 0 ? 0 : wait.count();
  pollfd waiting{input_, POLLIN, 0};
  int ready = systemCalls().poll(
      &waiting, 1, static_cast<int>(std::min<long long>(waitMs, INT_MAX)));
  // An interrupted wait is no end of the stream; the caller may simply ask again.
  if (ready < 0) return errno == EINTR ? Arrival::kNothingYet : Arrival::kEnd;
  if (ready == 0) return Arrival::kNothingYet;
  char buffer[4096];
  ssize_t got;
  do {
    got = systemCalls().read(input_, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return Arrival::kEnd;
  bytes.append(buffer, static_cast<std::size_t>(got));
  return Arrival::kBytes;
}

bool PosixStreamConnection::send(std::string_view bytes) {
  auto deadline = std::chrono::steady_clock::now() + sendLimit_;
  while (!bytes.empty()) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Rounded up, because 0.4 ms cut down to 0 would make poll return at once and the loop spin
    // until the deadline.
    long long left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd waiting{output_, POLLOUT, 0};
    int ready = systemCalls().poll(
        &waiting, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;  // interrupted, or the limit checked again
    ssize_t put = writeSome(bytes);
    if (put < 0 &&
        (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    }
    if (put <= 0) return false;
    // A partial write only shortens the view. The deadline covers all the bytes together and does
    // not start again after progress.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// A socket takes what fits without blocking; any other output (a pipe, a
// terminal) takes at most PIPE_BUF bytes once poll has found room, which
// a pipe takes whole.
ssize_t PosixStreamConnection::writeSome(std::string_view bytes) {
  ssize_t put = systemCalls().send(output_, bytes.data(), bytes.size(),
                                   MSG_DONTWAIT | MSG_NOSIGNAL);
  // Only ENOTSOCK leads on to write(); other errors go back to send() with errno intact, which it
  // needs to tell a retry from a failure.
  if (put >= 0 || errno != ENOTSOCK) return put;
  return systemCalls().write(output_, bytes.data(),
                             std::min<std::size_t>(bytes.size(), PIPE_BUF));
}

}  // namespace korvan
