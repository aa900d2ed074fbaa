// Zeroed memory for a table that a program fills whole, tens of megabytes
// of it (an import's entries and its table of calls). Where the host can
// back such memory by large pages (Linux's transparent huge pages, when
// its setting is "madvise" or "always"), a block of 2 MiB or more is: else
// each of its 4 KiB pages costs a fault of its own as it is first touched,
// which took longer than filling the table.
#ifndef KORVAN_PLATFORM_LARGE_BLOCK_H_
#define KORVAN_PLATFORM_LARGE_BLOCK_H_

#include <cstddef>
#include <memory>
#include <type_traits>

namespace korvan {

// A zeroed block of at least the given size, aligned for any type;
// std::bad_alloc when there is no memory for it. It is given back by
// releaseLargeBlock with the same size.
void* allocateLargeBlock(std::size_t bytes);
void releaseLargeBlock(void* block, std::size_t bytes);

struct FreeLargeBlock {
  std::size_t bytes = 0;
  void operator()(void* block) const { releaseLargeBlock(block, bytes); }
};

// count zeroed elements in a large block; the type must be one whose
// bytes may be copied as they are, all 00h a valid value to assign over.
template <typename T>
std::unique_ptr<T[], FreeLargeBlock> largeArray(std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::size_t bytes = count * sizeof(T);
  return std::unique_ptr<T[], FreeLargeBlock>(
      static_cast<T*>(allocateLargeBlock(bytes)), FreeLargeBlock{bytes});
}

}  // namespace korvan

#endif  // KORVAN_PLATFORM_LARGE_BLOCK_H_
