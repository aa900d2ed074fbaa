/*
 * Checks a writer that appends messages to an import file shared with a host, holding a lock file
 * during each append. The tests build the writer on paths in a temporary directory, call append()
 * and judge by what is left on disk: the import file's bytes and whether the lock file is there.
 * An empty words() means success, other text tells the failure. The last test changes the shared
 * table behind systemCalls() and restores it before looking at the files.
 */
#include "platform/posix/locked_append_file_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/posix/system_calls_posix.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

using std::chrono::milliseconds;

TEST(PosixLockedAppendFileTest, MessagesAreAppendedAndTheLockGivenBack) {
  TempDir dir;
  writeFile(dir.file("mail.in"), "SP Q2DEF < Q3GHI\r\nx\r\n/EX\r\n");
  PosixLockedAppendFile drop(dir.file("mail.in"), dir.file("mail.lck"),
                             milliseconds(100));
  EXPECT_EQ(drop.append("one\r\n").words(), "");
  // A lock left behind by the first append would make this one wait out its 100 ms and fail, so
  // the second call also proves the release.
  EXPECT_EQ(drop.append("two\r\n").words(), "");
  EXPECT_EQ(readFile(dir.file("mail.in")),
            "SP Q2DEF < Q3GHI\r\nx\r\n/EX\r\none\r\ntwo\r\n");
  EXPECT_FALSE(fileExists(dir.file("mail.lck")));
}

TEST(PosixLockedAppendFileTest, AMissingImportFileIsCreated) {
  TempDir dir;
  PosixLockedAppendFile drop(dir.file("mail.in"), dir.file("mail.lck"),
                             milliseconds(100));
  EXPECT_EQ(drop.append("one\r\n").words(), "");
  EXPECT_EQ(readFile(dir.file("mail.in")), "one\r\n");
}

// The host lets go of its lock once the writer has found it held: nothing
// is written before, however long the writer took to get there.
TEST(PosixLockedAppendFileTest, AHeldLockIsWaitedFor) {
  TempDir dir;
  writeFile(dir.file("mail.lck"), "");
  std::promise<void> held;
  int told = 0;
  PosixLockedAppendFile drop(dir.file("mail.in"), dir.file("mail.lck"),
                             milliseconds(60000), [&] {
                               // A promise throws on a second set_value(), so only the first call
                               // sets it; the count is checked at the end.
                               if (++told == 1) held.set_value();
                             });
  std::thread host([&] {
    // A failed ASSERT only leaves this lambda: the lock then stays, and append() has to end by its
    // own limit before the join.
    ASSERT_EQ(held.get_future().wait_for(std::chrono::seconds(60)),
              std::future_status::ready);
    // The host has not seen the message while it held its lock.
    EXPECT_FALSE(fileExists(dir.file("mail.in")));
    std::filesystem::remove(dir.file("mail.lck"));
  });
  EXPECT_EQ(drop.append("one\r\n").words(), "");
  host.join();
  EXPECT_EQ(told, 1) << "told once a message, not once a try";
  EXPECT_EQ(readFile(dir.file("mail.in")), "one\r\n");
  EXPECT_FALSE(fileExists(dir.file("mail.lck")));
}

TEST(PosixLockedAppendFileTest, ALockHeldPastTheLimitLeavesTheImportFileAlone) {
  TempDir dir;
  // The lock has text of its own so that the last check notices it being rewritten as well as
  // removed.
  writeFile(dir.file("mail.lck"), "held");
  writeFile(dir.file("mail.in"), "before\r\n");
  PosixLockedAppendFile drop(dir.file("mail.in"), dir.file("mail.lck"),
                             milliseconds(100));
  Text problem = drop.append("one\r\n").words();
  EXPECT_NE(problem.find("the lock file " + dir.file("mail.lck") +
                         " is still there after 100 ms"),
            std::string::npos)
      << problem;
  EXPECT_EQ(readFile(dir.file("mail.in")), "before\r\n");
  EXPECT_EQ(readFile(dir.file("mail.lck")), "held") << "another's lock stays";
}

TEST(PosixLockedAppendFileTest,
     AnImportFileThatCannotBeWrittenIsToldAndUnlocked) {
  struct Case {
    const char* name;
    const char* importFile;
    const char* lockFile;
    const char* told;
  } cases[] = {
      {"a directory", "mail.in", "mail.lck", "cannot open the import file"},
      {"no directory for the lock", "missing/mail.in", "missing/mail.lck",
       "cannot create the lock file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // In both cases mail.in is a directory. The first case gets its lock and then cannot open the
    // directory as a file; the second stops earlier, as the parent of its lock file does not
    // exist.
    std::filesystem::create_directory(dir.file("mail.in"));
    PosixLockedAppendFile drop(dir.file(c.importFile), dir.file(c.lockFile),
                               milliseconds(100));
    EXPECT_NE(drop.append("one\r\n").words().find(c.told), std::string::npos);
    EXPECT_FALSE(fileExists(dir.file(c.lockFile)));
  }
}

// Writes at most four bytes a call, as a write to a nearly full disk or a
// signal may: a message then takes several writes, and a later one can fail.
ssize_t writeFourBytes(int fd, const void* buffer, size_t size) {
  // Calls the system directly: through systemCalls(), whose write entry is this function during
  // the test, it would call itself.
  return ::write(fd, buffer, std::min<size_t>(size, 4));
}

// A message that cannot be written whole is cut off again: the host never
// imports the part that got in. Should the cut fail too, the write's failure
// is the one told.
TEST(PosixLockedAppendFileTest, AFailedWriteIsCutBackBeforeTheLockGoes) {
  using testing::FailCall;
  struct Case {
    const char* name;
    std::function<std::shared_ptr<void>()> fault;
    const char* left;
  } cases[] = {
      {"the third write fails",
       [] {
         return std::make_shared<FailCall<&SystemCalls::write>>(3, ENOSPC);
       },
       "before\r\n"},
      {"the sync fails",
       [] { return std::make_shared<FailCall<&SystemCalls::fsync>>(1, EIO); },
       "before\r\n"},
      {"the cut fails too",
       [] {
         auto both =
             std::make_shared<std::pair<FailCall<&SystemCalls::write>,
                                        FailCall<&SystemCalls::ftruncate>>>(
                 std::piecewise_construct, std::forward_as_tuple(3, ENOSPC),
                 std::forward_as_tuple(1, EIO));
         // The shared_ptr<void> keeps the deleter made with the pair, so dropping it ends both
         // faults.
         return std::shared_ptr<void>(both);
       },
       "before\r\nSP Q2DEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir.file("mail.in"), "before\r\n");
    PosixLockedAppendFile drop(dir.file("mail.in"), dir.file("mail.lck"),
                               milliseconds(100));
    // Set before the fault is made, so that the writes the fault lets through take four bytes
    // each. With the third refused, "SP Q" and "2DEF" have gone in: the eight bytes that stay when
    // the cut fails too.
    systemCalls().write = writeFourBytes;
    Text problem;
    {
      // The fault lives only in this block, so it is gone before the table is restored and the
      // files are read.
      std::shared_ptr<void> fault = c.fault();
      problem = drop.append("SP Q2DEF < KORVAN\r\nreply\r\n/EX\r\n").words();
    }
    restoreSystemCalls();
    EXPECT_NE(problem.find("cannot write the import file " +
                           dir.file("mail.in") + ": "),
              std::string::npos)
        << problem;
    EXPECT_EQ(readFile(dir.file("mail.in")), c.left);
    EXPECT_FALSE(fileExists(dir.file("mail.lck")));
  }
}

}  // namespace
}  // namespace korvan
