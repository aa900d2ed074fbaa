/*
 * Carries one call to the resident program of a multiplex id over a new Unix socket and brings
 * back its answer. The steps share one deadline, and a failure at any of them gives nullopt, with
 * the socket closed by its UniqueFd.
 */
#include "platform/posix/multiplex_posix.h"

#include <utility>
#include <vector>

namespace korvan {
namespace {

// Every read that readFrame asks for gets the same deadline, so a peer that answers in small
// pieces cannot stretch the wait.
std::optional<Frame> receiveAnswer(int fd, Deadline deadline) {
  return readFrame(FrameKind::kAnswer,
                   [fd, deadline](std::span<std::uint8_t> bytes) {
                     return receiveAllBefore(fd, bytes, deadline);
                   });
}

}  // namespace

MultiplexPosix::MultiplexPosix() : MultiplexPosix(multiplexSocketDirectory()) {}

MultiplexPosix::MultiplexPosix(std::string directory,
                               std::chrono::milliseconds limit)
    : MultiplexCaller(limit), directory_(std::move(directory)) {}

// The request goes out only once the directory and the peer are known to be
// trusted.
std::optional<Frame> MultiplexPosix::answerFrom(
    std::uint8_t id, std::span<const std::uint8_t> call, Deadline deadline) {
  if (!socketDirectoryIsTrusted(directory_)) return std::nullopt;
  UniqueFd socket = newStreamSocket();
  if (!socket.valid() ||
      !connectBefore(socket.get(), multiplexSocketPath(directory_, id),
                     deadline) ||
      !peerIsTrusted(socket.get()) ||
      !sendAllBefore(socket.get(), call, deadline)) {
    return std::nullopt;
  }
  return receiveAnswer(socket.get(), deadline);
}

}  // namespace korvan
