// The built korvan-mail run as FBB runs a server: in FBB's server directory,
// with standard output closed, FBB's configuration named by FBBCONF and the
// message's server file as its argument. The reply must land in FBB's import
// file as one message whose body is korvan's reply file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "adapters/answerer.h"
#include "adapters/fbb_mail.h"
#include "adapters/request_words.h"
#include "e2e/adapter_bbs.h"
#include "support/background_program.h"
#include "support/log_lines.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::AdapterBbs;
using testing::BackgroundProgram;
using testing::builtProgram;
using testing::fileExists;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TempDir;
using testing::writeFile;

// Each test gets its own FBB tree in dir_ and its own BBS in bbs_. A test writes a server file,
// runs korvan-mail through the command FBB would use, then compares the import file with
// replyMessage around bbs_.korvanReply, so the expected body is asked of korvan and not written
// out here.
class KorvanMailTest : public ::testing::Test {
 protected:
  KorvanMailTest() {
    // Parents stand before their children in the list: create_directory makes one level only and
    // fails when the directory above is not there.
    for (const char* sub :
         {"fbb", "fbb/conf", "fbb/server", "fbb/data", "fbb/data/mail"}) {
      std::filesystem::create_directory(dir_.file(sub));
    }
    // fbbCommand calls ./korvan-mail and fbbOptions starts the shell in fbb/server, so the program
    // has to be found there under this name.
    testing::linkProgram(builtProgram("korvan-mail"),
                         dir_.file("fbb/server/korvan-mail"));
    // The import line is how korvan-mail learns where mailIn() is. The import file itself is not
    // made here, so a test that finds none knows that nothing was written.
    writeFile(dir_.file("fbb/conf/fbb.conf"),
              "version = FBB7.0.11\nserver = KORVAN korvan-mail Korvan\n"
              "import = " +
                  mailIn() + "\n");
  }

  std::string mailIn() { return dir_.file("fbb/data/mail/mail.in"); }
  std::string serverFile() { return dir_.file("fbb/data/l_serv01.in"); }

  // Returned by value, so a test can point FBBCONF or KORVAN_BBS elsewhere for one run and leave
  // the others alone.
  ProgramOptions fbbOptions() {
    ProgramOptions options;
    options.directory = dir_.file("fbb/server");
    options.environment["FBBCONF"] = dir_.file("fbb/conf/fbb.conf");
    options.environment["KORVAN_BBS"] = bbs_.path();
    return options;
  }

  // "cd <sdir> ; ./korvan-mail <file>" with standard output closed.
  std::vector<std::string> fbbCommand(
      const std::vector<std::string>& extra = {}) {
    // After sh -c the first word following the script becomes $0, so "sh" fills that place and the
    // rest reach korvan-mail as "$@". exec puts korvan-mail in the shell's place, which makes the
    // exit code its own, and >&- closes its standard output.
    std::vector<std::string> arguments = {"-c", "exec ./korvan-mail \"$@\" >&-",
                                          "sh"};
    // Options go before the server file: extra {"--mail-in", "x"} runs ./korvan-mail --mail-in x
    // followed by the path of l_serv01.in.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(serverFile());
    return arguments;
  }

  // Writes the server file anew for each call, since a run that answers its message removes it.
  ProgramResult serve(const std::string& file,
                      const std::vector<std::string>& extra = {}) {
    writeFile(serverFile(), file);
    return runProgram("/bin/sh", fbbCommand(extra), fbbOptions());
  }

  AdapterBbs bbs_;
  TempDir dir_;  // FBB's tree in it
};

TEST_F(KorvanMailTest, TheReplyIsOneMessageHoldingKorvansReplyFile) {
  struct Case {
    const char* name;
    std::string file;
    std::string title;
    // What korvan is asked, without the reply file's name: the sender in capitals between angle
    // brackets, then the command after a star. "q1abc" with "?" becomes "<Q1ABC> *AT ?".
    std::string tail;
  } cases[] = {
      {"words in the title",
       "SP KORVAN < Q1ABC\nAT U\nany body line\r\n\r\n/EX\n", "Korvan: AT U",
       "<Q1ABC> *AT U"},
      {"words in the body after R: lines",
       "SP KORVAN < Q1ABC\nlisting\n"
       "R:261224/1005Z 1235@Q9BBS.#23.GBR.EU\r\n\r\nto\r\n\r\n/EX\n",
       "Korvan: TO", "<Q1ABC> *TO"},
      {"help", "SP KORVAN < q1abc\n?\n\r\n/EX\n", "Korvan: AT ?",
       "<Q1ABC> *AT ?"},
  };
  // Another message already waits in the import file, so a run that replaced the file instead of
  // adding to it would fail. The expected text grows with each case and holds four messages after
  // the third.
  std::string queued = "SP Q7OLD < Q8OLD\r\nearlier\r\nbody\r\n/EX\r\n";
  writeFile(mailIn(), queued);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult result = serve(c.file);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    queued += replyMessage("Q1ABC", c.title, bbs_.korvanReply(c.tail));
    EXPECT_EQ(readFile(mailIn()), queued);
    // An answered message must leave nothing behind: no server file to be served again, no lock to
    // hold FBB up, and no reply file in the BBS directory.
    EXPECT_FALSE(fileExists(serverFile()));
    EXPECT_FALSE(fileExists(dir_.file("fbb/data/mail/mail.lck")));
    EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
  }
}

TEST_F(KorvanMailTest, AMessageAskingForNothingGetsTheHint) {
  ProgramResult result = serve("SP KORVAN < Q1ABC\nhello\nthere\r\n\r\n/EX\n");
  EXPECT_EQ(result.exitCode, 0);
  // A mail message is not a conversation, so its hint must not speak of leaving one. The check
  // stands apart from the next, which takes its text from hintText and would follow a change
  // there.
  EXPECT_EQ(readFile(mailIn()).find("leave"), std::string::npos);
  EXPECT_EQ(readFile(mailIn()), "SP Q1ABC < KORVAN\r\nKorvan white pages\r\n" +
                                    hintText(Conversation::kNo) +
                                    "\r\n/EX\r\n");
}

TEST_F(KorvanMailTest, FbbsLockIsWaitedForAndNoHalfMessageIsSeen) {
  // The lock must be there before korvan-mail starts, or the reply could be written before the
  // test plays FBB holding it.
  writeFile(dir_.file("fbb/data/mail/mail.lck"), "");
  writeFile(serverFile(), "SP KORVAN < Q1ABC\nAT U\n\r\n/EX\n");
  BackgroundProgram mail("/bin/sh", fbbCommand(), fbbOptions());
  // The notice proves that korvan-mail has reached its wait. Without it, the missing import file
  // below could just mean that the program had not got that far.
  ASSERT_TRUE(mail.waitForError("korvan-mail: FBB holds " +
                                dir_.file("fbb/data/mail/mail.lck") +
                                "; the reply waits for it, up to 20000 ms\n"))
      << mail.standardError();
  EXPECT_FALSE(fileExists(mailIn())) << "written while FBB held its lock";
  // FBB lets go. This has to come within the 20000 ms named in the notice, so nothing slow belongs
  // between the notice and this line.
  std::filesystem::remove(dir_.file("fbb/data/mail/mail.lck"));
  ProgramResult result = mail.wait();
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(
      readFile(mailIn()),
      replyMessage("Q1ABC", "Korvan: AT U", bbs_.korvanReply("<Q1ABC> *AT U")));
}

// FBB's lock follows its import file's name: other.in is locked by
// other.lck, and a mail.lck beside it is not FBB's.
TEST_F(KorvanMailTest, ARenamedImportFileIsLockedByItsOwnName) {
  std::string otherIn = dir_.file("fbb/data/mail/other.in");
  writeFile(dir_.file("fbb/conf/fbb.conf"),
            "version = FBB7.0.11\nimport = " + otherIn + "\n");
  // Both locks are present. The one beside the renamed file is what the notice must name, and
  // removing it alone must be enough to let the reply through.
  writeFile(dir_.file("fbb/data/mail/mail.lck"), "");
  writeFile(dir_.file("fbb/data/mail/other.lck"), "");
  writeFile(serverFile(), "SP KORVAN < Q1ABC\nAT U\n\r\n/EX\n");
  BackgroundProgram mail("/bin/sh", fbbCommand(), fbbOptions());
  ASSERT_TRUE(mail.waitForError("FBB holds " +
                                dir_.file("fbb/data/mail/other.lck") + ";"))
      << mail.standardError();
  EXPECT_FALSE(fileExists(otherIn)) << "written while FBB held other.lck";
  std::filesystem::remove(dir_.file("fbb/data/mail/other.lck"));
  ProgramResult result = mail.wait();
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(readFile(otherIn), replyMessage("Q1ABC", "Korvan: AT U",
                                            bbs_.korvanReply("<Q1ABC> *AT U")));
  EXPECT_FALSE(fileExists(dir_.file("fbb/data/mail/other.lck")));
  // Still there after the reply went out: korvan-mail neither waited for this lock nor removed it.
  EXPECT_TRUE(fileExists(dir_.file("fbb/data/mail/mail.lck")));
}

// Debian's fbb script sets FBBCONF to FBB's configuration directory
// (/etc/ax25/fbb), and a shell that exports FBBCONF passes that on: the
// file meant is fbb.conf in it.
TEST_F(KorvanMailTest, AnFbbconfNamingADirectoryMeansFbbConfInIt) {
  writeFile(serverFile(), "SP KORVAN < Q1ABC\nAT U\n\r\n/EX\n");
  ProgramOptions options = fbbOptions();
  options.environment["FBBCONF"] = dir_.file("fbb/conf");
  ProgramResult result = runProgram("/bin/sh", fbbCommand(), options);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(
      readFile(mailIn()),
      replyMessage("Q1ABC", "Korvan: AT U", bbs_.korvanReply("<Q1ABC> *AT U")));
}

TEST_F(KorvanMailTest, TheMailInOptionWinsOverFbbConf) {
  std::string elsewhere = dir_.file("elsewhere.in");
  ProgramResult result =
      serve("SP KORVAN < Q1ABC\nAT\n\r\n/EX\n", {"--mail-in", elsewhere});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  // The option replaces the import line of fbb.conf; the reply does not go to both files.
  EXPECT_FALSE(fileExists(mailIn()));
  EXPECT_EQ(readFile(elsewhere), replyMessage("Q1ABC", "Korvan: AT",
                                              bbs_.korvanReply("<Q1ABC> *AT")));
}

TEST_F(KorvanMailTest, TroubleIsToldOnStandardErrorAndTheMessageKept) {
  struct Case {
    const char* name;
    std::string file;
    std::string fbbConf;  // FBBCONF, when not the tree's
    const char* told;
  } cases[] = {
      {"no sender", "SP KORVAN\nAT U\n/EX\n", "", "names no sender"},
      {"no fbb.conf", "SP KORVAN < Q1ABC\nAT U\n/EX\n",
       dir_.file("missing.conf"), "cannot open"},
      {"a directory without fbb.conf", "SP KORVAN < Q1ABC\nAT U\n/EX\n",
       dir_.file("fbb/data"), "fbb/data: "},
      // Read whole, it ended in an uncaught bad_alloc (exit 134).
      {"an endless fbb.conf", "SP KORVAN < Q1ABC\nAT U\n/EX\n", "/dev/zero",
       "/dev/zero is over 1 MiB, more than FBB's configuration holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(serverFile(), c.file);
    ProgramOptions options = fbbOptions();
    // An empty fbbConf keeps the tree's own fbb.conf, so the "no sender" case fails on its message
    // alone.
    if (!c.fbbConf.empty()) options.environment["FBBCONF"] = c.fbbConf;
    ProgramResult result = runProgram("/bin/sh", fbbCommand(), options);
    EXPECT_EQ(result.exitCode, 1);
    // rfind from position 0 can match only at the start, so 0 means the text begins with the
    // program's name. Time stamps are taken off first because they differ from run to run.
    EXPECT_EQ(testing::withoutTimeStamps(result.standardError)
                  .rfind("korvan-mail: ", 0),
              0u);
    EXPECT_NE(result.standardError.find(c.told), std::string::npos)
        << result.standardError;
    // Nothing was answered, so the message stays to be served again once the trouble is mended.
    EXPECT_TRUE(fileExists(serverFile()));
    EXPECT_FALSE(fileExists(mailIn()));
  }
}

// Whatever keeps korvan from answering, the sender gets a message saying so
// and FBB tells the sysop (exit 1); the log has korvan's own words and names
// korvan --check.
TEST_F(KorvanMailTest, WhenKorvanCannotAnswerTheSenderIsToldAndTheSysopWhy) {
  const std::string told =
      replyMessage("Q1ABC", "Korvan: AT U", std::string(kUnavailable) + "\r\n");
  for (const AdapterBbs::Breakage& breakage : AdapterBbs::kBreakages()) {
    SCOPED_TRACE(breakage.name);
    // A fresh BBS for each breakage, so that one fault does not hide or add to the next.
    AdapterBbs broken;
    breakage.breakIn(broken);
    // korvan's own words are taken from a run in the same broken BBS and then expected unchanged
    // inside korvan-mail's log line.
    std::string korvanSaid = broken.korvanConsole("<Q1ABC> *AT U");
    // Runs add to the import file, so the last round's message must go or the comparison below
    // would meet two. remove does not mind a missing file, as in the first round.
    std::filesystem::remove(mailIn());
    writeFile(serverFile(), "SP KORVAN < Q1ABC\nAT U\n\r\n/EX\n");
    ProgramOptions options = fbbOptions();
    options.environment["KORVAN_BBS"] = broken.path();
    ProgramResult result = runProgram("/bin/sh", fbbCommand(), options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(readFile(mailIn()), told);
    EXPECT_EQ(testing::withoutTimeStamps(result.standardError),
              "korvan-mail: Q1ABC: korvan left no reply for AT U: " +
                  korvanSaid + broken.failedStep(breakage) +
                  "; users are told the service is not available (korvan "
                  "--check in the BBS directory tells what to mend)\n");
    // Unlike a message without a sender, this one was answered, so it is removed even though the
    // exit code is 1.
    EXPECT_FALSE(fileExists(serverFile())) << "the sender is answered";
    EXPECT_FALSE(broken.replyFileLeft());
  }
  std::filesystem::remove(mailIn());
  writeFile(serverFile(), "SP KORVAN < Q1ABC\nAT U\n\r\n/EX\n");
  ProgramOptions options = fbbOptions();
  options.environment["KORVAN_BBS"] = dir_.file("nowhere");
  ProgramResult result = runProgram("/bin/sh", fbbCommand(), options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(readFile(mailIn()), told);
  EXPECT_NE(result.standardError.find("cannot enter the BBS directory"),
            std::string::npos);
  EXPECT_NE(result.standardError.find("korvan --check"), std::string::npos);
}

// One hand-made record must not silence every request: a listing line that
// begins with /EX goes as text (FBB would end the message there and read the
// rest as its commands), and the log says so. The reply file korvan writes
// is as ever. (A Ctrl-Z in a record never reaches a reply file: korvan's
// reply ends there.)
TEST_F(KorvanMailTest, ListingLinesFbbWouldNotKeepGoAsTextAndTheLogSaysSo) {
  writeFile(dir_.file("wp.txt"),
            "type=\\x00\ntype=U to=Q1EVL at=/EX.#23\n"
            "type=U to=Q1ABC at=Q1BBS\n");
  ProgramResult made = bbs_.directory().run(
      "korvan-wp",
      {"make", "-o", bbs_.directory().file("WP.DAT"), dir_.file("wp.txt")});
  ASSERT_EQ(made.exitCode, 0) << made.standardError;
  std::string reply = bbs_.korvanReply("<Q1ABC> *AT");
  // Makes sure the case is real: if the listing did not begin with /EX, the checks below would
  // prove nothing about such lines.
  ASSERT_EQ(reply.rfind("/EX", 0), 0u) << reply;

  ProgramResult result = serve("SP KORVAN < Q1ABC\nAT\n\r\n/EX\n");
  EXPECT_EQ(result.exitCode, 0);
  std::string queued = readFile(mailIn());
  EXPECT_EQ(queued, replyMessage("Q1ABC", "Korvan: AT", reply));
  // replyMessage made the expected text above, so these two checks look at the bytes themselves.
  // The line from the listing has a space put before it.
  EXPECT_NE(queued.find("Korvan: AT\r\n /EX"), std::string::npos) << queued;
  // "\n/EX\r\n" is 6 bytes long, so a first match at size - 6 is the closing line and no earlier
  // line begins with /EX.
  EXPECT_EQ(queued.find("\n/EX"), queued.size() - 6) << "one end line";
  EXPECT_NE(result.standardError.find(
                "korvan-mail: Q1ABC: the reply to AT holds 1 line(s) FBB "
                "would not keep as text"),
            std::string::npos)
      << result.standardError;
}

TEST_F(KorvanMailTest, ALeadingWpIsTheCommandAfterIt) {
  // WP is dropped from the title as well as from the request: both read AT U.
  ProgramResult result = serve("SP KORVAN < Q1ABC\nWP AT U\n\r\n/EX\n");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(
      readFile(mailIn()),
      replyMessage("Q1ABC", "Korvan: AT U", bbs_.korvanReply("<Q1ABC> *AT U")));
}

// A message of 50 MB of empty lines after its request: read as it streams,
// it is answered within a quarter of the memory it once took.
TEST_F(KorvanMailTest, AHugeMessageIsAnsweredWithinLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
#endif
  if (!testing::targetEmulator().empty()) {
    GTEST_SKIP() << "qemu-user reserves more address space than the limit";
  }
  {
    // The inner block closes the stream, and so writes out its last bytes, before korvan-mail
    // reads the file.
    std::ofstream file(serverFile(), std::ios::binary);
    file << "SP KORVAN < Q1ABC\nAT U\n";
    // One string of 1 MiB written 50 times gives 52,428,800 empty lines without the test holding
    // them all.
    std::string empty(1 << 20, '\n');
    for (int i = 0; i < 50; ++i) file << empty;
    file << "/EX\n";
  }
  // Not fbbCommand, as the limit must be set in the same shell: exec keeps it for korvan-mail.
  // ulimit -v counts in KiB, so 262144 is 256 MiB of address space, and && keeps the program from
  // running without the limit.
  std::vector<std::string> arguments = {
      "-c", "ulimit -v 262144 && exec ./korvan-mail \"$@\" >&-", "sh",
      serverFile()};
  ProgramResult result = runProgram("/bin/sh", arguments, fbbOptions());
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(
      readFile(mailIn()),
      replyMessage("Q1ABC", "Korvan: AT U", bbs_.korvanReply("<Q1ABC> *AT U")));
}

// Needs no FBB tree or BBS, since the arguments are refused first.
TEST(KorvanMailUsageTest, ArgumentsNoHostGivesAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    const char* told;
  } cases[] = {
      {{}, "expected one server file"},
      {{"/a", "/b"}, "expected one server file"},
      {{"--mail-in"}, "--mail-in needs a value"},
      {{"--import", "/x", "/a"}, "unknown option --import"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProgramResult result =
        runProgram(builtProgram("korvan-mail"), c.arguments, {});
    // Exit code 2 marks wrong usage, apart from the 1 given when a message could not be served.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(
        result.standardError.rfind(std::string("korvan-mail: ") + c.told, 0),
        0u)
        << result.standardError;
  }
}

}  // namespace
}  // namespace korvan
