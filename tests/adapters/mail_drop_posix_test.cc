/*
 * Checks how PosixMailDrop adds messages to an import file that it shares with a host program.
 * post() creates a lock file beside the import file, waits up to its limit while another's lock is
 * there, appends, and removes the lock. It returns an empty text on success and the problem in
 * words otherwise. The tests use real files in a temporary directory, and one has a thread play
 * the host.
 */
#include "adapters/mail_drop_posix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

using std::chrono::milliseconds;

TEST(PosixMailDropTest, MessagesAreAppendedAndTheLockGivenBack) {
  TempDir dir;
  writeFile(dir.file("mail.in"), "SP Q2DEF < Q3GHI\r\nx\r\n/EX\r\n");
  PosixMailDrop drop(dir.file("mail.in"), milliseconds(100));
  EXPECT_EQ(drop.lockPath(), dir.file("mail.lck"));
  EXPECT_EQ(drop.post("one\r\n"), "");
  // This second post would run into the 100 ms limit if the first had left its lock behind.
  EXPECT_EQ(drop.post("two\r\n"), "");
  EXPECT_EQ(readFile(dir.file("mail.in")),
            "SP Q2DEF < Q3GHI\r\nx\r\n/EX\r\none\r\ntwo\r\n");
  EXPECT_FALSE(fileExists(dir.file("mail.lck")));
}

TEST(PosixMailDropTest, AMissingImportFileIsCreated) {
  TempDir dir;
  PosixMailDrop drop(dir.file("mail.in"), milliseconds(100));
  EXPECT_EQ(drop.post("one\r\n"), "");
  EXPECT_EQ(readFile(dir.file("mail.in")), "one\r\n");
}

TEST(PosixMailDropTest, AHeldLockIsWaitedFor) {
  TempDir dir;
  // An empty file is lock enough: it is there or not, and its content does not matter.
  writeFile(dir.file("mail.lck"), "");
  // The limit is far above the 200 ms the host holds its lock, so a slow machine does not fail the
  // test.
  PosixMailDrop drop(dir.file("mail.in"), milliseconds(5000));
  std::thread host([&] {
    std::this_thread::sleep_for(milliseconds(200));
    // The host has not seen the message while it held its lock.
    EXPECT_FALSE(fileExists(dir.file("mail.in")));
    std::filesystem::remove(dir.file("mail.lck"));
  });
  EXPECT_EQ(drop.post("one\r\n"), "");
  // The thread uses dir by reference, so it must end before dir is destroyed.
  host.join();
  EXPECT_EQ(readFile(dir.file("mail.in")), "one\r\n");
  EXPECT_FALSE(fileExists(dir.file("mail.lck")));
}

TEST(PosixMailDropTest, ALockHeldPastTheLimitLeavesTheImportFileAlone) {
  TempDir dir;
  writeFile(dir.file("mail.lck"), "held");
  writeFile(dir.file("mail.in"), "before\r\n");
  PosixMailDrop drop(dir.file("mail.in"), milliseconds(100));
  Text problem = drop.post("one\r\n");
  EXPECT_NE(problem.find("the lock file " + dir.file("mail.lck") +
                         " is still there after 100 ms"),
            std::string::npos)
      << problem;
  EXPECT_EQ(readFile(dir.file("mail.in")), "before\r\n");
  // A drop may remove only a lock it has made itself; taking this one away would let two programs
  // write at once.
  EXPECT_EQ(readFile(dir.file("mail.lck")), "held") << "another's lock stays";
}

TEST(PosixMailDropTest, AnImportFileThatCannotBeWrittenIsToldAndUnlocked) {
  struct Case {
    const char* name;
    const char* importFile;
    const char* told;
  } cases[] = {
      {"a directory", "mail.in", "cannot open the import file"},
      {"no directory for the lock", "missing/mail.in",
       "cannot create the lock file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A directory under the import file's name lets the lock be made but not the file be opened.
    // In the second case the lock's own directory is missing, so it fails one step earlier.
    std::filesystem::create_directory(dir.file("mail.in"));
    PosixMailDrop drop(dir.file(c.importFile), milliseconds(100));
    EXPECT_NE(drop.post("one\r\n").find(c.told), std::string::npos);
    // After a failed open the lock must go all the same, or the host would wait for it.
    EXPECT_FALSE(fileExists(dir.file("mail.lck")));
  }
}

}  // namespace
}  // namespace korvan
