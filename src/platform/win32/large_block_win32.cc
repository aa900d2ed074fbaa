// Large blocks on Windows: plain zeroed memory (large pages there take a
// privilege a program is not given).
#include <cstdlib>
#include <new>

#include "platform/large_block.h"

namespace korvan {

void* allocateLargeBlock(std::size_t bytes) {
  void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void releaseLargeBlock(void* block, std::size_t) { std::free(block); }

}  // namespace korvan
