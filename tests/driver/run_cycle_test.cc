/*
 * Checks the frame around a request: the order of the steps at the start, the quiet and the normal
 * end, and the error trap. A run deletes the old reply first, then reads KORVAN.CFG, then decides
 * whether to answer. The tests tell how far it got from the files that remain, the console record
 * and the ERROR.LOG entry. Faults put on single file calls bring about the failures, and the place
 * of the failure decides whether the entry names a last file.
 */
#include "driver/run_cycle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/platform.h"
#include "support/fault_injection.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::FailCall;
using testing::fileExists;
using testing::readFile;
using testing::RecordingConsole;
using testing::TempDir;
using testing::writeFile;

// Four lines with an empty note. WP.DAT is named twice but is not created by these tests.
constexpr const char* kConfig = "HOME\\\r\nWP.DAT\r\nWP.DAT\r\n\r\n";

class RunCycleTest : public ::testing::Test {
 protected:
  // Without a cursor the console has no position to give back, so records of such runs end without
  // a final "<AT row,column>". The console is replaced on each call, so a record covers the latest
  // run alone.
  void run(std::string_view tail, std::optional<CursorPosition> cursor = {}) {
    console_ = RecordingConsole(cursor);
    Platform platform = host_.platform();
    platform.console = &console_;
    runKorvan(platform, tail);
  }

  TempDir dir_;
  HostPlatform host_;
  RecordingConsole console_;
};

TEST_F(RunCycleTest, MissingConfigurationBeepsNamesTheFileAndWritesNothing) {
  // The old reply has to disappear even though the configuration is missing, so the deletion comes
  // before the configuration is read.
  writeFile(dir_.file("U7.OUT"), "stale");
  run("@U7 <NOCALL> *AT U", CursorPosition{10, 3});
  EXPECT_EQ(console_.record(),
            "<BEL>*** Korvan ERROR *** Bad or missing setup file, have you "
            "edited KORVAN.CFG ?\n");
  EXPECT_FALSE(fileExists(dir_.file("U7.OUT")));
  EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
}

TEST_F(RunCycleTest, RequestWithoutStarOrAtEndsQuietlyAfterDeletingTheReply) {
  writeFile(dir_.file("KORVAN.CFG"), kConfig);
  writeFile(dir_.file("U7.OUT"), "stale");
  writeFile(dir_.file("LO.OUT"), "stale");
  // Without a star there is nothing to answer, yet the name U7 still picks the file to delete. The
  // second request has no "@", so its name is LO.OUT.
  run("@U7 <NOCALL> AT U", CursorPosition{5, 5});
  EXPECT_FALSE(fileExists(dir_.file("U7.OUT")));
  EXPECT_TRUE(fileExists(dir_.file("LO.OUT")));
  run("U7 <NOCALL> *AT U", CursorPosition{5, 5});
  EXPECT_FALSE(fileExists(dir_.file("LO.OUT")));
  // Covers the second run. A quiet end does not even put the cursor back.
  EXPECT_EQ(console_.record(), "");
}

TEST_F(RunCycleTest, StaleReplyIsFoundWithoutRegardToCaseButNotAsDirectory) {
  writeFile(dir_.file("u7.out"), "stale");
  std::filesystem::create_directory(dir_.file("LO.OUT"));
  run("@U7 AT");
  EXPECT_FALSE(fileExists(dir_.file("u7.out")));
  // A line without "@" stands for LO.OUT, which is a directory here and has to be left alone.
  run("X");
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("LO.OUT")));
}

TEST_F(RunCycleTest, NormalEndPutsTheCursorBackWithRow24SavedAs25) {
  writeFile(dir_.file("KORVAN.CFG"), kConfig);
  // Row 24 is the single exception: 24 comes back as 25, while 23 in the next run stays 23.
  run("@U7 <NOCALL> *AT U", CursorPosition{24, 7});
  EXPECT_EQ(console_.record(), "<AT 25,7>");
  run("@U7 <NOCALL> *AT U", CursorPosition{23, 7});
  EXPECT_EQ(console_.record(), "<AT 23,7>");
}

TEST_F(RunCycleTest, FailureBeforeTheConfigurationLogsAFourLineEntry) {
  writeFile(dir_.file("U7.OUT"), "stale");
  // The old reply written above is needed, as without it there would be no file to remove and no
  // call to refuse.
  FailCall<testing::kRemoveCall> refused(/*fromUse=*/1,
                                         testing::kAccessDeniedFault);
  run("@U7 <NOCALL> *AT U", CursorPosition{3, 4});
  // The trap clears the screen, reports at row 12, column 12, beeps and then puts the cursor back
  // to its saved place.
  EXPECT_EQ(console_.record(),
            "<CLS><AT 12,12>Execution Error # 75  Path/File access error\n"
            "<BEL><AT 3,4>");
  // The four lines are the error, two empty lines and the rule of 66 dashes. No file had been
  // opened yet, so no file is named.
  EXPECT_EQ(readFile(dir_.file("ERROR.LOG")),
            "*** Korvan *** Execution error # 75\r\n\r\n\r\n" +
                std::string(66, '-') + "\r\n");
}

TEST_F(RunCycleTest, FailureAfterTheConfigurationNamesKorvanCfg) {
  writeFile(dir_.file("KORVAN.CFG"), kConfig);
  writeFile(dir_.file("ERROR.LOG"), "older entry\r\n");
  // KORVAN.CFG is the first file opened.
  FailCall<testing::kOpenCall> noHandle(/*fromUse=*/1, testing::kNoHandleFault,
                                        /*failures=*/1);
  // The fault is limited to one failure, so the error trap can still open ERROR.LOG after
  // KORVAN.CFG was refused.
  run("@U7 <NOCALL> *AT U");
  EXPECT_EQ(console_.record(),
            "<CLS><AT 12,12>Execution Error # 67  Too many "
            "files\n<BEL>");
  // The new entry goes after the older one, and KORVAN.CFG is named although opening it failed.
  EXPECT_EQ(readFile(dir_.file("ERROR.LOG")),
            "older entry\r\n*** Korvan *** Execution error # 67\r\n\r\n\r\n"
            "Last file opened KORVAN.CFG\r\n" +
                std::string(66, '-') + "\r\n");
}

TEST_F(RunCycleTest, OverlongRequestLineIsError14) {
  // With the 8 characters in front the line has 40008 bytes, past the limit of 32767.
  run("@U7 *AT " + std::string(40000, 'A'));
  EXPECT_EQ(console_.record(),
            "<CLS><AT 12,12>Execution Error # 14  Out of string space\n<BEL>");
  EXPECT_TRUE(fileExists(dir_.file("ERROR.LOG")));
}

// A first word that fills the request line makes a reply-file name past the
// text limit: error 14 before the stale reply is looked for, so the entry has
// no "Last file opened" line.
TEST_F(RunCycleTest, ReplyFileNamePastTheTextLimitIsError14BeforeAnyFile) {
  writeFile(dir_.file("KORVAN.CFG"), kConfig);
  // The name runs up to the first blank, so the star belongs to it. 32762 letters, the star and
  // ".OUT" make 32767 bytes; one letter more makes 32768.
  struct {
    const char* name;
    std::string tail;
    bool error14;
  } cases[] = {
      {"name of 32767 bytes with .OUT", "@" + std::string(32762, 'A') + "*",
       false},
      {"name of 32768 bytes with .OUT", "@" + std::string(32763, 'A') + "*",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries are appended, so a log left from an earlier case would spoil the exact comparison
    // below.
    std::filesystem::remove(dir_.file("ERROR.LOG"));
    run(c.tail);
    // The first case asks just that error 14 stays away; how else that run ends is left open.
    EXPECT_EQ(console_.record().find("# 14 ") != std::string::npos, c.error14);
    if (c.error14) {
      EXPECT_EQ(readFile(dir_.file("ERROR.LOG")),
                "*** Korvan *** Execution error # 14\r\n\r\n\r\n" +
                    std::string(66, '-') + "\r\n");
    }
  }
}

TEST_F(RunCycleTest, ErrorLogThatCannotBeWrittenEndsTheRunOnce) {
  // A directory of this name keeps the log from being opened, so the error trap meets a failure of
  // its own.
  std::filesystem::create_directory(dir_.file("ERROR.LOG"));
  writeFile(dir_.file("U7.OUT"), "stale");
  FailCall<testing::kRemoveCall> busy(/*fromUse=*/1, testing::kFileBusyFault);
  run("@U7 *AT");
  // One message, for the refused deletion. The failed log entry adds no second report and does not
  // start the trap again.
  EXPECT_EQ(console_.record(),
            "<CLS><AT 12,12>Execution Error # 70  Permission denied\n<BEL>");
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("ERROR.LOG")));
}

}  // namespace
}  // namespace korvan
