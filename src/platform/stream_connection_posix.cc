/*
 * Carries one user's bytes over two descriptors, which the object uses but does not close. The
 * constructor first settles SIGPIPE and error output for the process; then receive polls and reads
 * one piece at a time, and send writes until nothing is left.
 */
#include "platform/stream_connection_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/system_calls_posix.h"

namespace korvan {

namespace {

// Inode numbers are unique only within a device, so both must match. A failed fstat counts as
// different.
bool sameFile(int one, int other) {
  struct stat a {
  }, b{};
  return systemCalls().fstat(one, &a) == 0 &&
         systemCalls().fstat(other, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

std::unique_ptr<StreamConnection> standardStreamConnection() {
  return std::make_unique<PosixStreamConnection>(STDIN_FILENO, STDOUT_FILENO,
                                                 STDERR_FILENO);
}

PosixStreamConnection::PosixStreamConnection(int input, int output, int error)
    : input_(input), output_(output) {
  systemCalls().signal(SIGPIPE, SIG_IGN);
  if (sameFile(output, error)) {
    int nowhere = systemCalls().open("/dev/null", O_WRONLY | O_CLOEXEC, 0);
    if (nowhere >= 0) {
      // The copy does not inherit O_CLOEXEC, so error stays open across exec.
      systemCalls().dup2(nowhere, error);
      systemCalls().close(nowhere);
    }
  }
}

Arrival PosixStreamConnection::receive(std::chrono::milliseconds wait,
                                       Text& bytes) {
  // A negative timeout would make poll wait without end.
  long long waitMs = wait.count() < 0 ? 0 : wait.count();
  pollfd waiting{input_, POLLIN, 0};
  int ready = systemCalls().poll(
      &waiting, 1, static_cast<int>(std::min<long long>(waitMs, INT_MAX)));
  // A signal ends the wait early but not the connection.
  if (ready < 0) return errno == EINTR ? Arrival::kNothingYet : Arrival::kEnd;
  if (ready == 0) return Arrival::kNothingYet;
  char buffer[4096];
  ssize_t got;
  do {
    got = systemCalls().read(input_, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  // Zero means the other side has finished sending.
  if (got <= 0) return Arrival::kEnd;
  bytes.append(buffer, static_cast<std::size_t>(got));
  return Arrival::kBytes;
}

bool PosixStreamConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = systemCalls().write(output_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    // After 4 of 10 bytes, the next round offers the remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace korvan
