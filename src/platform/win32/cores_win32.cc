#include <thread>

#include "platform/parallel_pieces.h"

namespace korvan {

// The processors of the machine: the process's affinity is left to the
// system's scheduler here.
std::size_t coresAvailable() {
  unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

}  // namespace korvan
