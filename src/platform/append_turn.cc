/*
 * Holds the host-independent rules for taking turns at a file and for finding where its appended
 * text begins.
 */
#include "platform/append_turn.h"

#include "common/text.h"

namespace korvan {

void takeAppendTurn(const std::function<TurnTry()>& tryOnce,
                    const std::function<void()>& pause) {
  for (int tries = 0; tries < kAppendLockTries; ++tries) {
    if (tryOnce() != TurnTry::kBusy) return;
    pause();
  }
}

std::uint64_t ctrlZWindowStart(std::uint64_t size) {
  // The test keeps the unsigned subtraction from wrapping: 1000 bytes give 872, 128 or fewer give
  // 0.
  return size > kCtrlZWindow ? size - kCtrlZWindow : 0;
}

std::optional<std::uint64_t> appendStartInWindow(std::uint64_t windowStart,
                                                 std::string_view window) {
  std::size_t found = window.find(kCtrlZ);
  if (found == std::string_view::npos) return std::nullopt;
  return windowStart + found;
}

}  // namespace korvan
