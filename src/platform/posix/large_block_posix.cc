// Large blocks on POSIX: a mapping of their own, aligned to 2 MiB and, on
// Linux, marked for transparent huge pages, so that its first touches take
// one fault for each 2 MiB. A new mapping is zeroed by the system already.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/large_block.h"
#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t mappedSize(std::size_t bytes) {
  return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

}  // namespace

void* allocateLargeBlock(std::size_t bytes) {
  if (bytes < kLargePage) {
    void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  // A large page more than asked for, then what lies before the first
  // boundary and after the block given back: the block takes no more
  // address space than its size.
  std::size_t size = mappedSize(bytes);
  void* mapped =
      systemCalls().mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<std::uintptr_t>(mapped);
  std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) systemCalls().munmap(mapped, aligned - start);
  if (std::uintptr_t end = start + size + kLargePage; end > aligned + size) {
    systemCalls().munmap(reinterpret_cast<void*>(aligned + size),
                         end - (aligned + size));
  }
  auto* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  // Only a hint: where the host refuses it, the pages stay small.
  systemCalls().madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}

void releaseLargeBlock(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (bytes < kLargePage) {
    std::free(block);
  } else {
    systemCalls().munmap(block, mappedSize(bytes));
  }
}

}  // namespace korvan
