/*
 * Counts the CPUs in the calling thread's affinity mask, and answers 1 when the mask cannot be
 * read or is empty.
 */
#include <sched.h>

#include "platform/parallel_pieces.h"
#include "platform/posix/system_calls_posix.h"

namespace korvan {

std::size_t coresAvailable() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (systemCalls().sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  int count = CPU_COUNT(&cores);
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

}  // namespace korvan
