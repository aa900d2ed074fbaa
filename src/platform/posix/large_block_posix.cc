// Large blocks on POSIX: aligned to 2 MiB and, on Linux, marked for
// transparent huge pages before they are zeroed, so that zeroing takes
// one fault for each 2 MiB.
#include <sys/mman.h>

#include <cstring>
#include <new>

#include "platform/large_block.h"
#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void* allocateLargeBlock(std::size_t bytes) {
  if (bytes < kLargePage) {
    void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  std::size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* block = std::aligned_alloc(kLargePage, size);
  if (block == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // Only a hint: where the host refuses it, the pages stay small.
  systemCalls().madvise(block, size, MADV_HUGEPAGE);
#endif
  std::memset(block, 0, size);
  return block;
}

}  // namespace korvan
