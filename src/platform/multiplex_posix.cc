#include "platform/multiplex_posix.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace korvan {
namespace {

// What the interrupt takes from the input set: FLAGS only through the mask.
RegisterSet handedIn(const RegisterSet& in) {
  RegisterSet handed = in;
  handed.flags = in.flags & kInterruptFlagMask;
  return handed;
}

std::uint8_t multiplexIdOf(const RegisterSet& registers) {
  return static_cast<std::uint8_t>(registers.ax >> 8);
}

std::optional<Frame> receiveAnswer(int fd, Deadline deadline) {
  std::vector<std::uint8_t> bytes(kFrameHeaderSize);
  if (!receiveAllBefore(fd, bytes, deadline)) return std::nullopt;
  std::optional<std::size_t> body = frameBodyLength(bytes, FrameKind::kAnswer);
  if (!body) return std::nullopt;
  bytes.resize(kFrameHeaderSize + *body);
  if (!receiveAllBefore(fd, std::span(bytes).subspan(kFrameHeaderSize),
                        deadline)) {
    return std::nullopt;
  }
  return decodeFrame(bytes, FrameKind::kAnswer);
}

}  // namespace

MultiplexPosix::MultiplexPosix() : MultiplexPosix(multiplexSocketDirectory()) {}

MultiplexPosix::MultiplexPosix(std::string directory,
                               std::chrono::milliseconds limit)
    : directory_(std::move(directory)), limit_(limit) {}

void MultiplexPosix::callInterrupt(const RegisterSet& in, RegisterSet& out) {
  RegisterSet handed = handedIn(in);
  std::optional<Frame> answer = exchange(InterruptForm::kShort, handed, {}, {});
  storeShortFormResult(answer ? answer->registers : handed, out);
}

void MultiplexPosix::callInterrupt(const RegisterSet& in, RegisterSet& out,
                                   std::span<const char> request,
                                   std::span<char> reply) {
  RegisterSet handed = handedIn(in);
  std::optional<Frame> answer =
      exchange(InterruptForm::kFull, handed, request, reply);
  if (!answer) {
    out = handed;
    return;
  }
  out = answer->registers;
  std::copy(answer->reply.begin(), answer->reply.end(), reply.begin());
}

// Nothing escapes: a resident program that cannot be reached, is not
// trusted, or answers out of form is simply not there.
std::optional<Frame> MultiplexPosix::exchange(
    InterruptForm form, const RegisterSet& in, std::span<const char> request,
    std::span<const char> reply) noexcept {
  try {
    Deadline until = deadline();
    std::optional<std::vector<std::uint8_t>> call =
        encodeFrame(FrameKind::kCall, form, in, request, reply);
    if (!call || millisecondsLeft(until) == 0) return std::nullopt;
    if (!socketDirectoryIsTrusted(directory_)) return std::nullopt;
    std::optional<Frame> answer = answerOnSocket(
        multiplexSocketPath(directory_, multiplexIdOf(in)), *call, until);
    if (!answer || answer->form != form ||
        answer->reply.size() != reply.size()) {
      return std::nullopt;
    }
    return answer;
  } catch (...) {
    return std::nullopt;
  }
}

// The request goes out only once the peer is known to be trusted.
std::optional<Frame> MultiplexPosix::answerOnSocket(
    const std::string& path, std::span<const std::uint8_t> call,
    Deadline deadline) {
  UniqueFd socket = newStreamSocket();
  if (!socket.valid() || !connectBefore(socket.get(), path, deadline) ||
      !peerIsTrusted(socket.get()) ||
      !sendAllBefore(socket.get(), call, deadline)) {
    return std::nullopt;
  }
  return receiveAnswer(socket.get(), deadline);
}

Deadline MultiplexPosix::deadline() {
  if (!deadline_) deadline_ = std::chrono::steady_clock::now() + limit_;
  return *deadline_;
}

}  // namespace korvan
