#include <windows.h>

#include <bit>
#include <cstdint>

#include "platform/parallel_pieces.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {

// The processors the process may run on (of its processor group), as a
// sysop's "start /affinity" or a job object leaves them.
std::size_t coresAvailable() {
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  if (!systemCalls().getProcessAffinityMask(systemCalls().getCurrentProcess(),
                                            &processMask, &systemMask)) {
    return 1;
  }
  int count = std::popcount(static_cast<std::uint64_t>(processMask));
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

}  // namespace korvan
