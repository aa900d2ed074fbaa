/*
 * Carries one multiplex call over a named pipe: it connects to the pipe of the id, checks who
 * serves it, writes the call and reads one answer frame, all under a single deadline.
 */
#include "platform/win32/multiplex_win32.h"

#include <utility>
#include <vector>

#include "platform/win32/multiplex_pipe_win32.h"

namespace korvan {
namespace {

std::optional<Frame> readAnswer(HANDLE pipe, Deadline deadline) {
  // readFrame fetches its bytes through this callback, so the deadline bounds the frame as a
  // whole.
  return readFrame(FrameKind::kAnswer,
                   [pipe, deadline](std::span<std::uint8_t> bytes) {
                     return readAllBefore(pipe, bytes, deadline);
                   });
}

}  // namespace

MultiplexWin32::MultiplexWin32() : MultiplexWin32(multiplexPipePrefix()) {}

MultiplexWin32::MultiplexWin32(std::string prefix,
                               std::chrono::milliseconds limit)
    : MultiplexCaller(limit), prefix_(std::move(prefix)) {}

// The request goes out only once the pipe's server is known to be trusted.
std::optional<Frame> MultiplexWin32::answerFrom(
    std::uint8_t id, std::span<const std::uint8_t> call, Deadline deadline) {
  UniqueHandle pipe =
      connectPipeBefore(multiplexPipeName(prefix_, id), deadline);
  if (!pipe.valid() || !pipeServerIsTrusted(pipe.get()) ||
      !writeAllBefore(pipe.get(), call, deadline)) {
    // No server, an untrusted one and a failed write all look alike to the caller.
    return std::nullopt;
  }
  return readAnswer(pipe.get(), deadline);
}

}  // namespace korvan
