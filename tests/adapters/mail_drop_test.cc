/*
 * Checks how mail is handed to FBB: text is appended to an import file under a lock file whose
 * path is derived from that import file's path. The first test covers the derivation alone, the
 * second a whole post in a scratch directory with real files. Two import files with different
 * names therefore have different locks and do not wait for each other.
 */
#include "adapters/mail_drop.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

using std::chrono::milliseconds;

// Each as the real FBB 7.0.11 was seen to wait for it.
TEST(FbbLockPathTest, TheImportFilesExtensionBecomesLck) {
  // Only what follows the last dot of the file name is replaced: mail.in.x gives mail.in.lck. A
  // name without a dot gets .lck added, and a dot in a directory name, as in sub.d/imp, does not
  // count.
  struct Case {
    const char* importPath;
    const char* lockPath;
  } cases[] = {
      {"/var/ax25/fbb/mail/mail.in", "/var/ax25/fbb/mail/mail.lck"},
      {"/srv/fbb/other.in", "/srv/fbb/other.lck"},
      {"/srv/fbb/OTHER.IN", "/srv/fbb/OTHER.lck"},
      {"/srv/fbb/mail.in.x", "/srv/fbb/mail.in.lck"},
      {"/srv/fbb/mailin", "/srv/fbb/mailin.lck"},
      {"/srv/fbb/sub.d/imp", "/srv/fbb/sub.d/imp.lck"},
      {"mail.in", "mail.lck"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fbbLockPathOf(c.importPath), c.lockPath) << c.importPath;
  }
}

TEST(FbbMailDropTest, PostsUnderTheLockFbbTakesAndGivesItBack) {
  TempDir dir;
  writeFile(dir.file("other.in"), "SP Q2DEF < Q3GHI\r\nx\r\n/EX\r\n");
  writeFile(dir.file("mail.lck"), "");  // FBB's lock of another import file
  std::ostringstream log;
  FbbMailDrop drop(dir.file("other.in"), milliseconds(100), log);
  EXPECT_EQ(drop.lockPath(), dir.file("other.lck"));
  // The words of a status are empty on success, so a failure would print its reason here.
  EXPECT_EQ(drop.post("one\r\n").words(), "");
  // The message already waiting in the import file must stay, with the new text after it.
  EXPECT_EQ(readFile(dir.file("other.in")),
            "SP Q2DEF < Q3GHI\r\nx\r\n/EX\r\none\r\n");
  EXPECT_FALSE(fileExists(dir.file("other.lck")));
  // The other import file's lock neither holds up the post nor is removed by it.
  EXPECT_TRUE(fileExists(dir.file("mail.lck")));
  EXPECT_EQ(log.str(), "") << "a lock not held is not told";
}

}  // namespace
}  // namespace korvan
