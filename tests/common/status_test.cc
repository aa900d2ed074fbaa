// A Status is either ok or trouble in words; trouble is never mistaken for
// ok, even when its words are missing. A StatusOr holds a value or its
// trouble, never neither.
#include "common/status.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(StatusOrTest, HoldsAValueOrItsTrouble) {
  StatusOr<std::string> made(std::string("WP.SYS"));
  ASSERT_TRUE(made.isOk());
  EXPECT_EQ(made.value(), "WP.SYS");
  EXPECT_TRUE(made.status().isOk());
  StatusOr<std::string> refused(Status::trouble("it is not a regular file"));
  EXPECT_FALSE(refused.isOk());
  EXPECT_EQ(refused.status().words(), "it is not a regular file");
  StatusOr<int> neither(Status::ok());
  EXPECT_FALSE(neither.isOk());
  EXPECT_EQ(neither.status().words(), "trouble");
}

}  // namespace
}  // namespace korvan
