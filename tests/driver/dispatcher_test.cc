/*
 * Runs whole requests through runKorvan and judges them by what is left behind: the reply file
 * U7.OUT, ERROR.LOG, the console record and the list of callbook calls. SetUp lays down a
 * configuration and white pages, a test adjusts the doubles, and run() then wires them into the
 * host's platform and passes the request tail. The files are real ones in a temporary directory,
 * so file-system effects are checked as they happen. The tests cover the memory threshold, the
 * name taken from the callbook, the limits on the copy command, and a working copy that fails at
 * different points.
 */
#include "driver/dispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/run_error.h"
#include "driver/run_cycle.h"
#include "driver/signature.h"
#include "platform/platform.h"
#include "support/fake_process.h"
#include "support/fault_injection.h"
#include "support/host_calls.h"
#include "support/recording_console.h"
#include "support/scripted_multiplex.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::callSignReplyWith;
using testing::failCall;
using testing::FakeProcess;
using testing::FaultMaker;
using testing::fileExists;
using testing::readFile;
using testing::RecordingConsole;
using testing::ScriptedMultiplex;
using testing::TempDir;
using testing::whitePagesFile;
using testing::workedExampleFile;
using testing::writeFile;

// Whole runs in-process, with the memory, the callbook and the screen
// replaced by doubles.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The second line names the host's white pages and the third the working copy. Both are WP.DAT
    // here, so tests that keep this configuration answer from the worked example itself.
    writeFile(dir_.file("KORVAN.CFG"), " \r\nWP.DAT\r\nWP.DAT\r\n\r\n");
    writeFile(dir_.file("WP.DAT"), workedExampleFile());
  }

  // Only the console is renewed for each run, so record() shows the latest run alone. The process
  // and callbook doubles keep their settings, which lets a test set them once and run twice.
  void run(std::string_view tail) {
    console_ = RecordingConsole(CursorPosition{3, 7});
    // The platform starts as the host's own and has three parts swapped out. The rest stays real,
    // which is why replies can be read back from disk.
    Platform platform = host_.platform();
    platform.console = &console_;
    platform.process = &process_;
    platform.multiplex = &callbook_;
    runKorvan(platform, tail);
  }

  // Reads the reply under the name that "@U7" in the request tail leads to, so it suits only
  // requests with that tag.
  std::string reply() { return readFile(dir_.file("U7.OUT")); }

  TempDir dir_;
  HostPlatform host_;
  RecordingConsole console_;
  FakeProcess process_;
  ScriptedMultiplex callbook_;
};

// 9999 is one byte below the amount the next test accepts. The empty call list shows that memory
// is checked before the callbook is asked, and the absent ERROR.LOG that this abort does not take
// the error trap's path, which writes that file.
TEST_F(DispatcherTest, TooLittleFreeMemoryAbortsWithoutAReply) {
  process_.freeBytes = 9999;
  callbook_.installationAnswer = 0x9900;
  run("@U7 <Q9ZZZ> *AT");
  EXPECT_EQ(console_.record(),
            "<BEL> Insufficient memory available, aborting \n");
  EXPECT_FALSE(fileExists(dir_.file("U7.OUT")));
  EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
  EXPECT_TRUE(callbook_.calls.empty());
}

// With the test above this fixes the threshold: 9999 aborts and 10000 answers. The console then
// holds nothing but the cursor being put at 3,7, the position run() gave it.
TEST_F(DispatcherTest, TenThousandBytesAreEnough) {
  process_.freeBytes = 10000;
  callbook_.installationAnswer = 0x9900;
  run("@U7 <Q9ZZZ> *AT");
  EXPECT_EQ(reply(),
            "Q1BBS  1     Q2BBS  3     \r\n"
            "Q9ZZZ, Korvan Found  2  current AT addresses as listed \r\n");
  EXPECT_EQ(console_.record(), "<AT 3,7>");
}

TEST_F(DispatcherTest, CallbookNameReplacesTheCallSignInTheReplies) {
  // The explicit length 5 keeps the closing NUL in the name field; built from the literal alone,
  // the string would stop before it. The same scripted reply serves both runs below, and ANNA
  // comes out as Anna.
  callbook_.callSignReply =
      callSignReplyWith("Q9ZZZ", std::string("ANNA\0", 5));
  run("@U7 <q9zzz> *TO U");
  EXPECT_EQ(reply(),
            "Q1AAA  1     Q3CCC  1     Q5EEE  1     \r\n"
            "Anna, Korvan Found  3  current  Type (U) TO addresses as listed "
            "\r\n");
  run("@U7 <q9zzz> *TO I");
  EXPECT_NE(reply().find("\r\nenjoyment and use, Anna\r\n"), std::string::npos);
}

// The scripted answer does carry a name, but for Q7OTH, while the request comes from Q9ZZZ. BOB
// must therefore be ignored. The three recorded calls prove that the callbook was really asked, so
// the call sign was not kept merely because the lookup was skipped.
TEST_F(DispatcherTest, CallbookWithoutANameLeavesTheCallSign) {
  callbook_.callSignReply = callSignReplyWith("Q7OTH", std::string("BOB\0", 4));
  run("@U7 <Q9ZZZ> *AT I");
  EXPECT_EQ(callbook_.calls.size(), 3u);
  EXPECT_NE(reply().find("\r\nenjoyment and use, Q9ZZZ\r\n"),
            std::string::npos);
}

// The copy command goes to the interpreter up to 124 characters; longer is
// error 5. It is a text as well: past the text limit it is error 14 before
// its length is held against the interpreter's.
TEST_F(DispatcherTest, CopyCommandLimits) {
  // "COPY " + from + " " + to + " > KORVAN.TMP " is 20 characters more.
  struct {
    const char* name;
    std::size_t pathBytes;  // from and to together
    const char* report;     // empty: the copy is made and the request answered
  } cases[] = {
      {"command of 124 characters", 104, ""},
      {"command of 125 characters", 105,
       "Execution Error # 5  Illegal function call\n"},
      {"command of 32767 bytes", kTextLimit - 20,
       "Execution Error # 5  Illegal function call\n"},
      {"command of 32768 bytes", kTextLimit - 19,
       "Execution Error # 14  Out of string space\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory. Files left by the first case, which succeeds, would make the
    // checks for absent files fail in the later ones.
    std::filesystem::remove(dir_.file("KORVAN.TMP"));
    std::filesystem::remove(dir_.file("U7.OUT"));
    // The halves must add up to pathBytes exactly. For 105 the division gives 52 F's and the
    // subtraction 53 T's, so the command is 105 + 20 = 125 characters, one too many.
    std::string from(c.pathBytes / 2, 'F');
    std::string to(c.pathBytes - from.size(), 'T');
    writeFile(dir_.file("KORVAN.CFG"),
              " \r\n" + from + "\r\n" + to + "\r\n\r\n");
    run("@U7 <Q9ZZZ> *AT");
    if (*c.report == '\0') {
      EXPECT_EQ(console_.record(), "<AT 3,7>");
      // The command sends its output to KORVAN.TMP, so this file shows that the command was
      // started. The test creates no file under the F name, so a successful copy is not needed for
      // the request to be answered.
      EXPECT_TRUE(fileExists(dir_.file("KORVAN.TMP")));
      EXPECT_TRUE(fileExists(dir_.file("U7.OUT")));
    } else {
      EXPECT_NE(console_.record().find(c.report), std::string::npos);
      EXPECT_FALSE(fileExists(dir_.file("KORVAN.TMP")));
      EXPECT_FALSE(fileExists(dir_.file("U7.OUT")));
    }
  }
}

// The working copy's failures: a copy that fails is not examined and the
// run answers from the working copy as it stands; a copy program that cannot
// be started goes to the error trap before any reply is written.
TEST_F(DispatcherTest, WorkingCopyFailures) {
  // The two white pages give different replies, Q1BBS and Q2BBS from the stale one and Q8BBS from
  // the fresh one. The reply text thus tells which of them the run answered from.
  const std::string stale = workedExampleFile();
  const std::string fresh = whitePagesFile({{'U', 0, "Q7NEW", "Q8BBS"}});
  const std::string staleReply =
      "Q1BBS  1     Q2BBS  3     \r\n"
      "Q9ZZZ, Korvan Found  2  current AT addresses as listed \r\n";
  const std::string freshReply =
      "Q8BBS  1     \r\n"
      "Q9ZZZ, Korvan Found  1  current AT addresses as listed \r\n";
  // The defaults describe a run in which nothing is disturbed and the working copy stays stale, so
  // a row names just what differs. The fault is a maker rather than a live fault, because building
  // the table must not yet disturb any call.
  struct Case {
    const char* what;
    FaultMaker fault = {};
    bool noSource = false;
    bool outputIsADirectory = false;
    bool copied = false;  // the working copy holds the host's file after
    int trapped = 0;      // the error number the trap reports; 0: none
  } cases[] = {
      {.what = "the copy is made", .copied = true},
      {.what = "no source", .noSource = true},
      {.what = "cp missing",
       .fault = failCall<testing::kSpawnCall>(1, testing::kMissingProgramFault),
       .trapped = kErrorFileNotFound},
      {.what = "no process left for cp",
       .fault = failCall<testing::kSpawnCall>(1, testing::kNoProcessFault),
       .trapped = kErrorOutOfMemory},
      {.what = "KORVAN.TMP not creatable",
       .outputIsADirectory = true,
       .copied = true},
      {.what = "rename into place refused",
       .fault = failCall<testing::kRenameCall>(1, testing::kAccessDeniedFault)},
      {.what = "temporary file not creatable",
       .fault =
           failCall<testing::kTemporaryFileCall>(1, testing::kNoHandleFault),
       .copied = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a directory of its own, so no file carries over. run() is told no path: the
    // configuration is found because the newest TempDir is where relative names lead.
    TempDir dir;
    writeFile(dir.file("KORVAN.CFG"), " \r\nHOST.DAT\r\nWP.DAT\r\n\r\n");
    writeFile(dir.file("WP.DAT"), stale);
    if (!c.noSource) writeFile(dir.file("HOST.DAT"), fresh);
    // A directory of that name keeps the command's output file from being created. The row still
    // expects a finished copy, since that output is not needed for it.
    if (c.outputIsADirectory) fs::create_directory(dir.file("KORVAN.TMP"));
    {
      // The fault lives only inside this block. It is gone before the checks below read the
      // directory, so they cannot trip over it.
      std::shared_ptr<void> fault = c.fault ? c.fault() : nullptr;
      run("@U7 <Q9ZZZ> *AT");
    }
    // The whole content is compared, so a half-written working copy fails in every case: the file
    // must be entirely the old one or entirely the new one.
    EXPECT_EQ(readFile(dir.file("WP.DAT")), c.copied ? fresh : stale);
    if (c.trapped == 0) {
      EXPECT_EQ(console_.record(), "<AT 3,7>");
      EXPECT_EQ(readFile(dir.file("U7.OUT")),
                c.copied ? freshReply : staleReply);
      EXPECT_FALSE(fileExists(dir.file("ERROR.LOG")));
    } else {
      std::string number = std::to_string(c.trapped);
      // The blank after the number keeps a longer number with the same first digits from matching.
      // The console writes "Error" and the log "error", so the two texts cannot share one
      // constant.
      EXPECT_NE(console_.record().find(
                    std::string("Execution Error # ").append(number + " ")),
                std::string::npos)
          << console_.record();
      EXPECT_TRUE(readFile(dir.file("ERROR.LOG"))
                      .starts_with(std::string("*** Korvan *** Execution "
                                               "error # ")
                                       .append(number + "\r\n")));
      EXPECT_FALSE(fileExists(dir.file("U7.OUT")));
    }
    // rfind from position 0 matches at the start of the name only, so this asks that no temporary
    // file of the copy is left, even when the rename was refused or cp could not be started.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_NE(entry.path().filename().string().rfind(".korvan-copy-", 0), 0u)
          << entry.path();
    }
  }
}

// Two blanks after the star give an empty command word with "?" as its argument, which is answered
// with the fixed What reply. That reply carries no name, so no callbook call is expected.
TEST_F(DispatcherTest, WhatReplyDoesNotAskTheCallbook) {
  run("@U7 <Q9ZZZ> *  ?");
  EXPECT_EQ(reply(), "*** What ?\r\nWP ? for help\r\n");
  EXPECT_TRUE(callbook_.calls.empty());
}

}  // namespace
}  // namespace korvan
