/*
 * Turns each interrupt call into one exchange of frames and the answer back into registers. Both
 * callInterrupt forms mask the flags and go through exchange, which encodes the call, hands it to
 * the subclass's answerFrom and checks what returns. The first call sets the deadline, and later
 * calls share it until startConversation clears it.
 */
#include "platform/multiplex_caller.h"

#include <algorithm>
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
  // AH is the upper half of AX: 9901h gives 99h.
  return static_cast<std::uint8_t>(registers.ax >> 8);
}

}  // namespace

int millisecondsLeft(Deadline deadline) {
  // Rounded up, so 0.2 ms left gives 1, and 0 means the deadline has been reached.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void MultiplexCaller::callInterrupt(const RegisterSet& in, RegisterSet& out) {
  RegisterSet handed = handedIn(in);
  std::optional<Frame> answer = exchange(InterruptForm::kShort, handed, {}, {});
  storeShortFormResult(answer ? answer->registers : handed, out);
}

void MultiplexCaller::callInterrupt(const RegisterSet& in, RegisterSet& out,
                                    std::span<const char> request,
                                    std::span<char> reply) {
  // A copy, so out may be the same object as in.
  RegisterSet handed = handedIn(in);
  std::optional<Frame> answer =
      exchange(InterruptForm::kFull, handed, request, reply);
  if (!answer) {
    out = handed;
    return;
  }
  out = answer->registers;
  // exchange has checked that both sizes are equal, so the copy fills reply exactly.
  std::copy(answer->reply.begin(), answer->reply.end(), reply.begin());
}

// Nothing escapes: a resident program that cannot be reached, is not
// trusted, or answers out of form is simply not there.
std::optional<Frame> MultiplexCaller::exchange(
    InterruptForm form, const RegisterSet& in, std::span<const char> request,
    std::span<const char> reply) noexcept {
  try {
    Deadline until = deadline();
    std::optional<std::vector<std::uint8_t>> call =
        encodeFrame(FrameKind::kCall, form, in, request, reply);
    if (!call || now_() >= until) return std::nullopt;
    std::optional<Frame> answer = answerFrom(multiplexIdOf(in), *call, until);
    if (!answer || answer->form != form ||
        answer->reply.size() != reply.size()) {
      return std::nullopt;
    }
    return answer;
  } catch (...) {
    return std::nullopt;
  }
}

Deadline MultiplexCaller::deadline() {
  if (!deadline_) deadline_ = now_() + limit_;
  return *deadline_;
}

}  // namespace korvan
