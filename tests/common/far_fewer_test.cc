/*
 * Checks isFarFewer on both sides of the half, for small counts and at the top of the 64-bit
 * range.
 */
#include "common/far_fewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace korvan {
namespace {

TEST(FarFewerTest, FewerThanHalfIsFarFewer) {
  // kMost is odd: kMost / 2 doubled is kMost - 1, still fewer. One more, doubled, would wrap to 0
  // and pass as fewer.
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t count;
    std::uint64_t before;
    bool farFewer;
  } cases[] = {
      {0, 0, false},  // nothing before
      {0, 1, true},
      {1, 1, false},
      {1, 2, false},  // half is not fewer than half
      {1, 3, true},
      {2, 4, false},
      {4, 9, true},
      {5, 9, false},
      {388, 3000, true},
      {2676, 3000, false},
      {3000, 2676, false},
      {kMost / 2, kMost, true},
      {kMost / 2 + 1, kMost, false},  // no overflow at the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " after " +
                 std::to_string(c.before));
    EXPECT_EQ(isFarFewer(c.count, c.before), c.farFewer);
  }
}

}  // namespace
}  // namespace korvan
