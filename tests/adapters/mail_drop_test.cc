#include "adapters/mail_drop.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

using std::chrono::milliseconds;

TEST(FbbMailDropTest, PostsUnderTheLockFbbTakesAndGivesItBack) {
  TempDir dir;
  writeFile(dir.file("mail.in"), "SP Q2DEF < Q3GHI\r\nx\r\n/EX\r\n");
  FbbMailDrop drop(dir.file("mail.in"), milliseconds(100));
  EXPECT_EQ(drop.lockPath(), dir.file("mail.lck"));
  EXPECT_EQ(drop.post("one\r\n"), "");
  EXPECT_EQ(readFile(dir.file("mail.in")),
            "SP Q2DEF < Q3GHI\r\nx\r\n/EX\r\none\r\n");
  EXPECT_FALSE(fileExists(dir.file("mail.lck")));
}

}  // namespace
}  // namespace korvan
