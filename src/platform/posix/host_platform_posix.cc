// The platform of a POSIX host: the real services, one of each.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/command_interpreter_posix.h"
#include "platform/posix/console_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/host_inspection_posix.h"
#include "platform/posix/multiplex_posix.h"
#include "platform/posix/process_posix.h"
#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

constexpr int kStandardStreams = 3;

// Which of the standard streams are closed: one poll tells all three
// (POLLNVAL), or where it cannot, a look at each.
std::array<bool, kStandardStreams> closedStandardStreams() {
  std::array<pollfd, kStandardStreams> streams{};
  for (int fd = 0; fd < kStandardStreams; ++fd) streams[fd].fd = fd;
  std::array<bool, kStandardStreams> closed{};
  bool polled = systemCalls().poll(streams.data(), kStandardStreams, 0) >= 0;
  for (int fd = 0; fd < kStandardStreams; ++fd) {
    closed[fd] =
        polled ? (streams[fd].revents & POLLNVAL) != 0
               : systemCalls().fcntl(fd, F_GETFD, 0) < 0 && errno == EBADF;
  }
  return closed;
}

// A standard stream that the host left closed is opened on /dev/null, so that
// no file of the run takes its number and receives the console's messages.
void keepStandardStreamsOpen() {
  std::array<bool, kStandardStreams> closed = closedStandardStreams();
  for (int fd = 0; fd < kStandardStreams; ++fd) {
    if (!closed[fd]) continue;
    // The lowest free number is taken.
    int opened = systemCalls().open("/dev/null", O_RDWR, 0);
    if (opened >= 0 && opened != fd) systemCalls().close(opened);
  }
}

}  // namespace

struct HostPlatform::Services {
  PosixFileSystem fileSystem;
  PosixConsole console{STDERR_FILENO};
  PosixProcess process;
  PosixCommandInterpreter commandInterpreter;
  MultiplexPosix multiplex;
  PosixHostInspection hostInspection;
};

HostPlatform::HostPlatform()
    : services_((keepStandardStreamsOpen(), std::make_unique<Services>())) {
  // A console that nobody reads any more (a pipe whose reader has gone) must
  // not end the run by a signal: its messages are lost, the run still logs
  // and ends with code 0.
  systemCalls().signal(SIGPIPE, SIG_IGN);
  platform_ = platformOver(*services_);
}

HostPlatform::~HostPlatform() = default;

}  // namespace korvan
