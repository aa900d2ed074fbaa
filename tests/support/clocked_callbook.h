// A resident callbook behind the multiplex caller's own time limits, on a
// clock the test moves: it answers as ScriptedMultiplex does, through call
// and answer frames, while the conversation's deadline lies ahead.
#ifndef KORVAN_TESTS_SUPPORT_CLOCKED_CALLBOOK_H_
#define KORVAN_TESTS_SUPPORT_CLOCKED_CALLBOOK_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/multiplex_caller.h"
#include "platform/multiplex_format.h"
#include "platform/tool_services/resident_answer.h"
#include "support/scripted_multiplex.h"

namespace korvan::testing {

class ClockedCallbook : public MultiplexCaller {
 public:
  explicit ClockedCallbook(std::chrono::milliseconds limit)
      : MultiplexCaller(limit, [this] { return now_; }) {}

  void pass(std::chrono::milliseconds time) { now_ += time; }

  ScriptedMultiplex resident;

 protected:
  std::optional<Frame> answerFrom(std::uint8_t,
                                  std::span<const std::uint8_t> call,
                                  Deadline deadline) override {
    std::optional<Frame> asked = decodeFrame(call, FrameKind::kCall);
    if (!asked || now_ >= deadline) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> answer =
        answerFrameFor(*asked, resident);
    if (!answer) return std::nullopt;
    return decodeFrame(*answer, FrameKind::kAnswer);
  }

 private:
  Deadline now_ = std::chrono::steady_clock::now();
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_CLOCKED_CALLBOOK_H_
