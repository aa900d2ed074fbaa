// Work split into pieces that run at once on the cores the run may use.
#ifndef KORVAN_PLATFORM_PARALLEL_PIECES_H_
#define KORVAN_PLATFORM_PARALLEL_PIECES_H_

#include <cstddef>
#include <functional>

namespace korvan {

// The cores this process may run on (at least 1): on POSIX those of its
// CPU affinity, so a run pinned by taskset or a cgroup's cpuset counts
// what it was given, not the machine's.
std::size_t coresAvailable();

// Runs work(0) ... work(count - 1) at once: piece 0 in the calling thread,
// each other in a thread of its own, or in the calling thread after its own
// piece where no thread can be started (so a failed start changes nothing
// but the time). Returns when every piece has ended; an exception of a
// piece is rethrown then, that of the lowest piece that raised one.
void runPieces(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_PARALLEL_PIECES_H_
