// A Status is either ok or trouble in words; trouble is never mistaken for
// ok, even when its words are missing.
#include "common/status.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(StatusTest, OkHasNoWordsAndTroubleKeepsItsWords) {
  EXPECT_TRUE(Status::ok().isOk());
  EXPECT_EQ(Status::ok().words(), "");
  Status refused = Status::trouble("cannot open /x: Permission denied");
  EXPECT_FALSE(refused.isOk());
  EXPECT_EQ(refused.words(), "cannot open /x: Permission denied");
}

TEST(StatusTest, TroubleWithoutWordsIsStillTrouble) {
  Status unsaid = Status::trouble("");
  EXPECT_FALSE(unsaid.isOk());
  EXPECT_EQ(unsaid.words(), "trouble");
}

}  // namespace
}  // namespace korvan
