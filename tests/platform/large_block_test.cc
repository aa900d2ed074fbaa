// Large blocks: zeroed and writable to their last byte, aligned for any
// type, below the large page's size and above it.
#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace korvan {
namespace {

TEST(LargeBlockTest, EveryByteIsZeroedAndWritable) {
  for (std::size_t bytes :
       {std::size_t{1}, std::size_t{4096}, (std::size_t{2} << 20) - 1,
        std::size_t{2} << 20, (std::size_t{5} << 20) + 3}) {
    SCOPED_TRACE(bytes);
    std::unique_ptr<unsigned char[], FreeLargeBlock> block =
        largeArray<unsigned char>(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) %
                  alignof(std::max_align_t),
              0u);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < bytes; ++i) nonZero += block[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    block[0] = block[bytes - 1] = 0xff;
    EXPECT_EQ(block[bytes - 1], 0xff);
  }
}

}  // namespace
}  // namespace korvan
