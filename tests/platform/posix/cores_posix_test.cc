// The cores a run may use are those of its CPU affinity, as taskset or a
// service's CPUAffinity= leaves them, and one where the system cannot tell.
#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>

#include "platform/parallel_pieces.h"
#include "support/fault_injection.h"

namespace korvan {
namespace {

int threeOfTenCores(pid_t, std::size_t, cpu_set_t* cores) {
  CPU_ZERO(cores);
  for (int core : {1, 5, 9}) CPU_SET(core, cores);
  return 0;
}

TEST(CoresPosixTest, TheAffinityTellsTheCores) {
  systemCalls().sched_getaffinity = threeOfTenCores;
  std::size_t cores = coresAvailable();
  restoreSystemCalls();
  EXPECT_EQ(cores, 3u);
}

TEST(CoresPosixTest, OneCoreWhenTheAffinityCannotBeRead) {
  testing::FailCall<&SystemCalls::sched_getaffinity> refused(1, EPERM);
  EXPECT_EQ(coresAvailable(), 1u);
}

}  // namespace
}  // namespace korvan
