// A large block is a mapping of its own that asks for huge pages; a host
// that refuses them (a kernel without transparent huge pages) still gives
// the block, zeroed, and one that has no memory to map is std::bad_alloc,
// which korvan-wp tells as "not enough memory".
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <new>

#include "platform/large_block.h"
#include "support/fault_injection.h"

namespace korvan {
namespace {

using testing::FailCall;

constexpr std::size_t kBlock = std::size_t{4} << 20;

TEST(LargeBlockPosixTest, HugePagesRefusedLeaveAZeroedBlock) {
  FailCall<&SystemCalls::madvise> refused(/*fromUse=*/1, EINVAL);
  std::unique_ptr<char[], FreeLargeBlock> block = largeArray<char>(kBlock);
  EXPECT_EQ(refused.failed(), 1);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[kBlock - 1], 0);
}

TEST(LargeBlockPosixTest, OnlyBlocksOfALargePageOrMoreAskForThem) {
  FailCall<&SystemCalls::madvise> counted(/*fromUse=*/1000000, EINVAL);
  std::unique_ptr<char[], FreeLargeBlock> small =
      largeArray<char>((std::size_t{2} << 20) - 1);
  EXPECT_EQ(counted.uses(), 0);
  std::unique_ptr<char[], FreeLargeBlock> large = largeArray<char>(kBlock);
  EXPECT_EQ(counted.uses(), 1);
}

TEST(LargeBlockPosixTest, NoMemoryToMapIsBadAlloc) {
  FailCall<&SystemCalls::mmap> refused(/*fromUse=*/1, ENOMEM);
  EXPECT_THROW(largeArray<char>(kBlock), std::bad_alloc);
  EXPECT_EQ(refused.failed(), 1);
}

}  // namespace
}  // namespace korvan
