/*
 * Checks that runPieces calls its function once for each piece number counted from 0 and hands a
 * failure on to the caller, and that coresAvailable never answers 0 here.
 */
#include "platform/parallel_pieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvan {
namespace {

TEST(ParallelPiecesTest, EveryPieceRunsOnce) {
  for (std::size_t count : {0, 1, 2, 8}) {
    std::vector<std::atomic<int>> runs(count);
    runPieces(count, [&](std::size_t piece) { ++runs[piece]; });
    for (std::size_t piece = 0; piece < count; ++piece) {
      EXPECT_EQ(runs[piece], 1) << "piece " << piece << " of " << count;
    }
  }
}

TEST(ParallelPiecesTest, TheLowestPieceThatFailedIsRethrownAfterAllEnded) {
  std::atomic<int> ended = 0;
  try {
    runPieces(6, [&](std::size_t piece) {
      ++ended;
      // Two pieces throw, so the test sees which one is chosen: 2 must win even if 4 fails earlier
      // in time.
      if (piece == 2 || piece == 4) {
        throw std::runtime_error("piece " + std::to_string(piece));
      }
    });
    ADD_FAILURE() << "nothing was rethrown";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "piece 2");
  }
  EXPECT_EQ(ended, 6);
}

TEST(ParallelPiecesTest, AtLeastOneCoreIsAvailable) {
  EXPECT_GE(coresAvailable(), 1u);
}

}  // namespace
}  // namespace korvan
