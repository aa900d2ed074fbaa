/*
 * Runs the real korvan run cycle through KorvanAnswerer in a temporary BBS directory and checks
 * what comes back to an adapter. Each request makes a run that writes a reply file; the answerer
 * reads that file, removes it and gives its bytes, or gives trouble in words when there is no
 * whole reply. The tests compare with a direct run under another name, and then break things one
 * at a time: the configuration, the disk, the directory, a leftover file. Many requests go through
 * one answerer, since a session does the same.
 */
#include "adapters/answerer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "driver/run_cycle.h"
#include "platform/host_inspection.h"
#include "platform/platform.h"
#include "platform/tool_services/host_access.h"
#include "support/clocked_callbook.h"
#include "support/fault_injection.h"
#include "support/host_calls.h"
#include "support/program_runner.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::FailCall;
using testing::fileExists;
using testing::kDiskFullFault;
using testing::kWriteCall;
using testing::readFile;
using testing::RecordingConsole;
using testing::TempDir;
using testing::workedExampleFile;
using testing::writeFile;

// The reply of an answer, or none when it has only its trouble.
std::optional<Text> replyOf(Answer answer) {
  if (!answer.isOk()) return std::nullopt;
  // Moves the text out, which is fine as the answer was taken by value.
  return std::move(answer.value());
}

// A BBS directory with a platform working in it. Nothing is written there until a test calls
// writeBbs, so a test can also start with an empty directory.
class KorvanAnswererTest : public ::testing::Test {
 protected:
  KorvanAnswererTest() {
    platform_ = host_.platform();
    platform_.console = &console_;
  }

  // Writes a working setup: a configuration whose second and third lines both name WP.DAT and
  // whose fourth is the note, and the white pages themselves. The lines must end in CR LF, as
  // korvan refuses a KORVAN.CFG with LF alone.
  void writeBbs(const std::string& note = "") {
    writeFile(dir_.file("KORVAN.CFG"),
              " \r\nWP.DAT\r\nWP.DAT\r\n" + note + "\r\n");
    writeFile(dir_.file("WP.DAT"), workedExampleFile());
  }

  // What the run cycle writes for the same request line under a name of the
  // test's own.
  std::string replyOfTheRunCycle(const std::string& tail) {
    // The word after the @ names the reply file, here EXPECT.OUT. It is removed once read so that
    // filesInBbs sees only what the answerer leaves.
    runKorvan(platform_, "@EXPECT " + tail);
    std::string reply = readFile(dir_.file("EXPECT.OUT"));
    std::filesystem::remove(dir_.file("EXPECT.OUT"));
    return reply;
  }

  std::vector<std::string> filesInBbs() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no set order, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The order of these members matters: the directory is made first and goes last, and platform_,
  // which points into host_ and at console_, goes before both.
  TempDir dir_;
  HostPlatform host_;
  RecordingConsole console_;
  Platform platform_;
};

// For the request AT U the direct run is given "@EXPECT <Q9ZZZ> *AT U", and both replies must be
// equal byte for byte. The directory is listed after each request, so a reply file left by any one
// of the four shows at once.
TEST_F(KorvanAnswererTest, TheReplyIsTheRunCyclesReplyFileWhichIsThenRemoved) {
  writeBbs("Q9ZZZ sysop note");
  KorvanAnswerer answerer(platform_, 77);
  const Request requests[] = {
      {"AT", "U"}, {"TO", ""}, {"AT", "?"}, {"AT", "I"}};
  for (const Request& request : requests) {
    SCOPED_TRACE(requestWords(request));
    std::optional<Text> reply = replyOf(answerer.answer("Q9ZZZ", request));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, replyOfTheRunCycle("<Q9ZZZ> *" + requestWords(request)));
    EXPECT_EQ(filesInBbs(), (std::vector<std::string>{"KORVAN.CFG", "WP.DAT"}));
  }
  // Two equal replies could both be wrong, so one is also checked for words that only a successful
  // search gives.
  EXPECT_NE(replyOf(answerer.answer("Q9ZZZ", {"AT", "U"}))
                .value_or("")
                .find("Q9ZZZ, Korvan Found  2  current  Type (U) AT addresses"),
            std::string::npos);
}

// One process answers every request of a session: no run may leave a file
// open behind it.
TEST_F(KorvanAnswererTest, AnswersLeaveNoFileOpen) {
  if (!testing::hostFacts().openFilesListed) {
    GTEST_SKIP() << "this host does not list a program's open files";
  }
  writeBbs("note");
  KorvanAnswerer answerer(platform_, 77);
  // Counts the entries of /proc/self/fd. The listing holds a descriptor of its own while it runs,
  // but it does so in both counts, which are only compared with each other.
  auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  // One answer comes before the first count, so that something opened once and kept for good is
  // not taken for a leak.
  ASSERT_TRUE(answerer.answer("Q9ZZZ", {"AT", "U"}).isOk());
  auto before = openFiles();
  for (int i = 0; i < 200; ++i) {
    // AT and TO take turns, 100 times each; a single file left open by either would raise the
    // count by 100.
    ASSERT_TRUE(answerer.answer("Q9ZZZ", {i % 2 ? "TO" : "AT", ""}).isOk());
  }
  ASSERT_TRUE(answerer.answer("Q9ZZZ", {"AT", "?"}).isOk());
  ASSERT_TRUE(answerer.answer("Q9ZZZ", {"AT", "I"}).isOk());
  EXPECT_EQ(openFiles(), before);
}

// A session asks through the same platform services, request after request:
// each request's callbook look-up has the whole time limit, however long
// the session has been going.
TEST_F(KorvanAnswererTest, EveryRequestHasTheCallbookLimitOfItsOwn) {
  writeBbs();
  constexpr std::chrono::milliseconds kLimit(1000);
  testing::ClockedCallbook callbook(kLimit);
  callbook.resident.callSignReply =
      testing::callSignReplyWith("Q9ZZZ", std::string("BOB\0", 4));
  platform_.multiplex = &callbook;
  KorvanAnswerer answerer(platform_, 77);
  for (int request = 0; request < 3; ++request) {
    SCOPED_TRACE(request);
    std::optional<Text> reply = replyOf(answerer.answer("Q9ZZZ", {"AT", "U"}));
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find("Bob, Korvan Found"), std::string::npos) << *reply;
    // The clock moves on 1500 ms after each request, past the limit of 1000 ms. If the limit ran
    // from the start of the session, the second request would find it spent and the reply would
    // lack the name Bob.
    callbook.pass(kLimit + kLimit / 2);
  }
}

// The run's console words become the trouble, one line for the host's log,
// and nothing of them reaches the console itself.
TEST_F(KorvanAnswererTest, NoReplyFileIsNoReplyAndKorvansWordsTheTrouble) {
  struct Case {
    const char* name;
    std::string configuration;  // none when empty
    const char* korvanSaid;
  } cases[] = {
      {"no KORVAN.CFG", "",
       "*** Korvan ERROR *** Bad or missing setup file, have you edited "
       "KORVAN.CFG ?"},
      {"LF-only KORVAN.CFG", " \nWP.DAT\nWP.DAT\nnote\n",
       "*** Korvan ERROR *** Bad or missing setup file"},
      {"a missing white-pages directory",
       " \r\nnowhere/WP.DAT\r\nnowhere/WP.DAT\r\nnote\r\n",
       "Execution Error #"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the configuration of the case before; removing a file that is not there is no
    // error.
    std::filesystem::remove(dir_.file("KORVAN.CFG"));
    if (!c.configuration.empty()) {
      writeFile(dir_.file("KORVAN.CFG"), c.configuration);
    }
    KorvanAnswerer answerer(platform_, 77);
    Answer answer = answerer.answer("Q9ZZZ", {"AT", "U"});
    EXPECT_FALSE(answer.isOk());
    // The trouble must start with these words, which name the request that failed; korvan's own
    // words come after them.
    EXPECT_EQ(
        answer.status().words().rfind("korvan left no reply for AT U: ", 0), 0u)
        << answer.status().words();
    EXPECT_NE(answer.status().words().find(c.korvanSaid), std::string::npos)
        << answer.status().words();
    EXPECT_NE(answer.status().words().find("korvan --check"),
              std::string::npos);
    // Korvan's console output may hold line ends, bells and escape sequences. None may stay, as
    // the words must fit one line of a log.
    EXPECT_EQ(answer.status().words().find_first_of("\r\n\a\x1b"),
              std::string::npos);
    EXPECT_EQ(console_.record(), "");
  }
}

// The disk fills as korvan writes the reply: the run reports error 61 on
// its console and leaves what it wrote, cut short. None of it is sent, the
// trouble says why, and once there is room the whole reply goes again.
TEST_F(KorvanAnswererTest, AReplyCutShortByAFullDiskIsNotSent) {
  // Taken before any write is made to fail, as the reply that must come back at the end.
  writeBbs("Q9ZZZ sysop note");
  const std::string whole = replyOfTheRunCycle("<Q9ZZZ> *AT U");
  KorvanAnswerer answerer(platform_, 77);
  std::size_t cut = 0;
  // Each round makes a later write fail: the first, the second, then the third. A round in which
  // no write failed ends the loop, as the reply then needed fewer writes than that.
  for (int use = 1; use <= 3; ++use) {
    SCOPED_TRACE(use);
    // Declared outside the block so that the answer outlives the fault, which ends with the block;
    // the checks and removals below then run with a working disk.
    Answer answer = Status::trouble("not asked");
    {
      FailCall<kWriteCall> full(use, kDiskFullFault, /*failures=*/1);
      answer = answerer.answer("Q9ZZZ", {"AT", "U"});
      if (full.failed() == 0) break;  // the whole reply took fewer writes
    }
    ++cut;
    EXPECT_FALSE(answer.isOk());
    HostInspection& inspection = *platform_.hostInspection;
    EXPECT_EQ(answer.status().words(),
              "korvan's reply to AT U is not sent, as its run ended in an "
              "error: Execution Error # 61  Disk full (it failed writing its "
              "reply file as " +
                  inspection.user().described + ", in " +
                  inspection.workingDirectory() +
                  "); users are told the service is not available (korvan "
                  "--check in the BBS directory tells what to mend)");
    // The run may log its error here. The log is not the answerer's to remove, so it goes before
    // the directory is compared.
    std::filesystem::remove(dir_.file("ERROR.LOG"));
    EXPECT_EQ(filesInBbs(), (std::vector<std::string>{"KORVAN.CFG", "WP.DAT"}))
        << "the reply file goes";
  }
  EXPECT_GE(cut, 2u) << "a reply cut after its first write was tried";
  // The same answerer is used again: the failed rounds must leave nothing behind that spoils a
  // later reply.
  EXPECT_EQ(replyOf(answerer.answer("Q9ZZZ", {"AT", "U"})), Text(whole));
}

// An answerer is given even for a directory that does not exist; the failure shows only when it is
// asked, as trouble that names the request and the directory.
TEST_F(KorvanAnswererTest, ABbsDirectoryThatCannotBeEnteredAnswersNothing) {
  std::unique_ptr<HostAccess> machine = machineHostAccess();
  std::unique_ptr<Answerer> answerer =
      answererIn(dir_.file("nowhere"), *machine, platform_);
  Answer answer = answerer->answer("Q9ZZZ", {"TO", ""});
  EXPECT_FALSE(answer.isOk());
  EXPECT_NE(answer.status().words().find("TO: cannot enter the BBS directory " +
                                         dir_.file("nowhere")),
            std::string::npos)
      << answer.status().words();
  EXPECT_NE(answer.status().words().find("korvan --check"), std::string::npos);
}

// Process numbers come round again, so a process numbered 77 may find a K77N1.OUT that an earlier
// one left. The first request uses that very name: the old content must not be given as the reply,
// and the file must be gone afterwards.
TEST_F(KorvanAnswererTest, AStaleReplyOfAnEarlierProcessIsNotTaken) {
  writeBbs();
  writeFile(dir_.file("K77N1.OUT"), "stale");
  KorvanAnswerer answerer(platform_, 77);
  EXPECT_NE(replyOf(answerer.answer("Q9ZZZ", {"AT", ""})), Text("stale"));
  EXPECT_FALSE(fileExists(dir_.file("K77N1.OUT")));
}

// A reply file is K, one or more digits, N, one or more digits and .OUT, in capitals and with
// nothing before or after. Names close to it, such as K12N.OUT or K12N1.OUT.SAVE, must not match.
TEST(ReplyNamesTest, TellsTheAdaptersReplyFilesFromOthers) {
  struct Case {
    const char* name;
    bool replyFile;
  } cases[] = {
      {"K123N4.OUT", true},      {"K1N1.OUT", true},   {"K77N12.OUT", true},
      {"KN1.OUT", false},        {"K12N.OUT", false},  {"K12N1.out", false},
      {"K12N1.OUT.SAVE", false}, {"U7.OUT", false},    {"K12X1.OUT", false},
      {"XK12N1.OUT", false},     {"K-1N1.OUT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplyNames::isReplyFile(c.name), c.replyFile) << c.name;
  }
  // next() gives the name without its ending, and what it makes must be recognised by isReplyFile,
  // or the two would drift apart.
  ReplyNames names(4321);
  EXPECT_TRUE(ReplyNames::isReplyFile(names.next() + ".OUT"));
}

}  // namespace
}  // namespace korvan
