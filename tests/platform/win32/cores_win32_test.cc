// The cores a run may use are the processors of its affinity, as a sysop's
// "start /affinity" leaves them, and one where Windows cannot tell.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/parallel_pieces.h"
#include "support/fault_injection.h"

namespace korvan {
namespace {

BOOL WINAPI threeOfEightProcessors(HANDLE, PDWORD_PTR process,
                                   PDWORD_PTR system) {
  *process = 0x23;
  *system = 0xFF;
  return TRUE;
}

TEST(CoresWin32Test, TheAffinityTellsTheCores) {
  systemCalls().getProcessAffinityMask = threeOfEightProcessors;
  std::size_t cores = coresAvailable();
  restoreSystemCalls();
  EXPECT_EQ(cores, 3u);
}

TEST(CoresWin32Test, OneCoreWhenTheAffinityCannotBeRead) {
  testing::FailCall<&SystemCalls::getProcessAffinityMask> refused(
      1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(coresAvailable(), 1u);
}

}  // namespace
}  // namespace korvan
