// korvan-session as BPQ drives an application: started for each connection
// by systemd-socket-activate --inetd on a loopback port, the user's call
// sign (with its SSID) as the first line, then the user's lines, all ended
// by CR LF. Each reply must be the reply file korvan writes for the same
// request. Skipped where systemd-socket-activate is not installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapters/answerer.h"
#include "adapters/request_words.h"
#include "e2e/adapter_bbs.h"
#include "e2e/session_service_posix.h"
#include "support/background_program.h"
#include "support/program_runner.h"
#include "support/telnet_session.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using namespace std::chrono_literals;
using testing::AdapterBbs;
using testing::builtProgram;
using testing::TelnetSession;
using testing::TempDir;

// The longest a single read or a wait for a connection may take, not a pause: reads return as soon
// as the awaited text is there. It has to stay in whole seconds, because
// AUserWhoNeverReadsIsLeftAfterTheIdleLimit prints its count() with " s".
constexpr auto kWait = 20s;
// Serves as the greeting and as the answer to a line that is no request, so a test has to take the
// greeting off first, or it would pass for that answer.
const std::string kHintLine = hintText(Conversation::kYes) + "\r\n";
// The blank before CR LF belongs to the text. A listing cut off before its end does not match, so
// counting this counts complete listings.
const std::string kListingEnd = "addresses as listed \r\n";

// Runs one korvan-session per connection behind a socket-activating listener. A test calls
// startService() first, which sets port_, then connect() or a TelnetSession of its own; expected
// replies come from korvan itself, run through bbs_, so a change in the listing's format needs no
// change here.
class KorvanSessionTest : public ::testing::Test {
 protected:
  // A skip in SetUp() keeps the test body from running at all. The plain TEST cases at the end do
  // not use this fixture and run on such a host too.
  void SetUp() override {
    if (!testing::SessionService::installed()) {
      GTEST_SKIP() << testing::SessionService::kSocketActivate
                   << " is not installed (Debian's systemd)";
    }
  }

  // Listens on a free loopback port, each connection a korvan-session of
  // its own on standard input and output, as inetd starts it.
  void startService(const std::vector<std::string>& sessionArguments = {},
                    const std::string& bbs = "") {
    // A second call within a test replaces the service: port_ and standardError() then belong to
    // the new one, and what the old one logged can no longer be asked for.
    service_ = std::make_unique<testing::SessionService>();
    // ASSERT_TRUE leaves startService() but not the test that called it; port_ then keeps its
    // former value, 0 at first, and the test goes on.
    ASSERT_TRUE(
        service_->start(bbs.empty() ? bbs_.path() : bbs, sessionArguments))
        << "systemd-socket-activate did not listen: "
        << service_->standardError();
    port_ = service_->port();
  }

  // A user connected by the host: the call-sign line sent, the greeting read.
  std::unique_ptr<TelnetSession> connect(const std::string& callLine) {
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
    // user is returned even when one has failed.
    auto user = std::make_unique<TelnetSession>(port_, kWait);
    EXPECT_TRUE(user->connected());
    EXPECT_TRUE(user->sendBytes(callLine + "\r\n"));
    EXPECT_EQ(user->readUntil(kHintLine, kWait), kHintLine);
    return user;
  }

  // Sends the bytes; the user must receive exactly the reply, and nothing
  // before it.
  void expectReply(TelnetSession& user, const std::string& bytes,
                   const std::string& reply) {
    EXPECT_TRUE(user.sendBytes(bytes));
    // Equality, not a search: a stray byte before the reply makes the text read differ from it.
    // What follows the reply is left for the next read to compare.
    EXPECT_EQ(user.readUntil(reply, kWait), reply) << user.pending();
  }

  // One entry for each running session, beginning with its process id, which
  // AStoppedSessionLeavesNoReplyFile hands to kill().
  std::vector<std::string> sessions() { return service_->sessions(); }
  // Asked before bbs_.files() is compared, since a session still at work may have its reply file
  // in the directory.
  bool sessionsEnd() { return service_->sessionsEnd(); }

  // Declared before service_ and so destroyed after it: the BBS directory outlives the service
  // that works in it.
  AdapterBbs bbs_;
  std::unique_ptr<testing::SessionService> service_;
  int port_ = 0;
};

TEST_F(KorvanSessionTest, EachLineGetsKorvansReplyByteForByte) {
  startService();
  std::unique_ptr<TelnetSession> user = connect("Q1ABC-7");
  expectReply(*user, "AT U\r\n", bbs_.korvanReply("<Q1ABC> *AT U"));
  expectReply(*user, "to\r\n", bbs_.korvanReply("<Q1ABC> *TO"));
  expectReply(*user, "I\r\n", bbs_.korvanReply("<Q1ABC> *AT I"));
  expectReply(*user, "?\r\n", bbs_.korvanReply("<Q1ABC> *AT ?"));
  expectReply(*user, "list all\r\n", kHintLine);
  EXPECT_TRUE(user->sendBytes("BYE\r\n"));
  // An empty result means that the session closes on BYE without a parting line.
  EXPECT_EQ(user->readUntilClosed(kWait), "");
  EXPECT_TRUE(user->closed());
  EXPECT_TRUE(sessionsEnd());
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

TEST_F(KorvanSessionTest, TelnetCommandsAndEraseBytesAreTakenOutOfTheLine) {
  startService();
  // Two Telnet negotiations of three bytes each, FF FD 01 and FF FB 03, stand before the call
  // sign, as a client may send them on connecting. Left in, they would make the first line no call
  // sign.
  std::unique_ptr<TelnetSession> user =
      connect("\xFF\xFD\x01\xFF\xFB\x03Q1ABC");
  // The literal is in two pieces because a hex escape takes every hex digit that follows: \x18 and
  // A in one piece would be read as \x18A. The backspace takes back the X, which leaves AT U.
  expectReply(*user,
              "\xFF\xFB\x18"
              "AX\bT U\r\n",
              bbs_.korvanReply("<Q1ABC> *AT U"));
  // DEL erases as backspace does: Q is taken back and TO remains.
  expectReply(*user, "Q\x7FTO\r\n", bbs_.korvanReply("<Q1ABC> *TO"));
  // A subnegotiation, FF FA up to FF F0, in the middle of a word. Its contents go too, the
  // printable x included, so that A and T join to AT.
  expectReply(*user, "A\xFF\xFA\x18\x01x\xFF\xF0T\r\n",
              bbs_.korvanReply("<Q1ABC> *AT"));
}

TEST_F(KorvanSessionTest, SixtyFourUsersAtOnceEachGetTheirOwnReplies) {
  startService();
  struct User {
    std::string call;
    std::unique_ptr<TelnetSession> session;
  };
  std::vector<User> users;
  // The calls run from Q1AA to Q1CL: for i = 63, 63 / 26 is 2 (C) and 63 % 26 is 11 (L). The SSID
  // stays within 0 to 15, so the last user sends Q1CL-15.
  for (int i = 0; i < 64; ++i) {
    std::string call = "Q1";
    call += static_cast<char>('A' + i / 26);
    call += static_cast<char>('A' + i % 26);
    users.push_back({call, connect(call + "-" + std::to_string(i % 16))});
  }
  // Every user has been greeted and none has left, so all 64 sessions must be running at the same
  // time.
  EXPECT_EQ(sessions().size(), 64u);
  const char* requests[] = {"AT U", "TO", "AT"};
  // Every user asks before any reply is read, then again the other way.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < users.size(); ++i) {
      // Neighbours ask for different things, and each user asks for something else in the second
      // round: user 0 sends AT U, then TO; user 1 sends TO, then AT. A reply that went to the
      // wrong user would show.
      std::string request = requests[(i + round) % 3];
      EXPECT_TRUE(users[i].session->sendBytes(request + "\r\n"));
    }
    for (std::size_t i = 0; i < users.size(); ++i) {
      std::string request = requests[(i + round) % 3];
      std::string reply =
          bbs_.korvanReply("<" + users[i].call + "> *" + request);
      EXPECT_EQ(users[i].session->readUntil(reply, kWait), reply)
          << users[i].call << " " << request;
    }
  }
  for (User& user : users) EXPECT_TRUE(user.session->sendBytes("B\r\n"));
  EXPECT_TRUE(sessionsEnd());
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

TEST_F(KorvanSessionTest, AHostThatSendsNoCallSignGetsRepliesWithoutOne) {
  startService({"--no-call"});
  // Made without connect(), which would send a call-sign line. Here the greeting has to come
  // before the user has sent anything.
  TelnetSession user(port_, kWait);
  EXPECT_EQ(user.readUntil(kHintLine, kWait), kHintLine);
  expectReply(user, "AT U\r\n", bbs_.korvanReply("<> *AT U"));
  // Checks the expected reply itself: without a caller, korvan's answer must not hold the call
  // sign that the other tests use.
  EXPECT_EQ(bbs_.korvanReply("<> *AT U").find("Q1ABC"), std::string::npos);
}

// The end is told twice in different words: to the user over the connection, and on standard error
// with the call sign, for the sysop.
TEST_F(KorvanSessionTest, ASilentUserIsToldAndLeftAfterTheIdleLimit) {
  startService({"--idle", "1"});
  std::unique_ptr<TelnetSession> user = connect("Q1ABC");
  expectReply(*user, "AT\r\n", bbs_.korvanReply("<Q1ABC> *AT"));
  EXPECT_EQ(user->readUntilClosed(kWait),
            "Korvan white pages: no line for 1 second, the session ends.\r\n");
  EXPECT_TRUE(user->closed());
  EXPECT_TRUE(sessionsEnd());
  EXPECT_NE(service_->standardError().find(
                "korvan-session: Q1ABC: session ended: no line within the "
                "idle limit of 1 second\n"),
            std::string::npos)
      << service_->standardError();
}

TEST_F(KorvanSessionTest, ALineOverOneThousandBytesIsToldAndEndsTheSession) {
  startService();
  std::unique_ptr<TelnetSession> user = connect("Q1ABC");
  // Exactly at the limit, with CR LF not counted: 1000 bytes are still a line, if no request, and
  // the session goes on.
  expectReply(*user, std::string(1000, 'A') + "\r\n", kHintLine);
  // No line end is sent: the session has to give up at byte 1001 and not wait for a CR LF that may
  // never come.
  EXPECT_TRUE(user->sendBytes(std::string(1001, 'A')));
  EXPECT_EQ(user->readUntilClosed(kWait),
            "Korvan white pages: a line longer than 1000 bytes, the session "
            "ends.\r\n");
  EXPECT_TRUE(user->closed());
  EXPECT_TRUE(service_->waitForError(
      "korvan-session: Q1ABC: session ended: the user sent a line longer "
      "than 1000 bytes\n"));
}

TEST_F(KorvanSessionTest, AFirstLineThatIsNoCallSignIsToldAndNothingAnswered) {
  startService();
  // A request in place of the call, a call with more behind it, and an empty line. The AT sent in
  // the same write must get no answer, so the whole output is compared with the one message.
  for (const char* line : {"AT U", "Q1ABC;id", ""}) {
    SCOPED_TRACE(line);
    TelnetSession user(port_, kWait);
    EXPECT_TRUE(user.sendBytes(std::string(line) + "\r\nAT\r\n"));
    EXPECT_EQ(user.readUntilClosed(kWait),
              "Korvan white pages: the first line must be your call sign, the "
              "session ends.\r\n");
    EXPECT_TRUE(user.closed());
  }
  EXPECT_TRUE(sessionsEnd());
  EXPECT_NE(service_->standardError().find(
                "session ended: the first line is no call sign (a host that "
                "sends none needs --no-call)"),
            std::string::npos);
}

// Whatever keeps korvan from answering, each request gets one line and the
// session stays open for the next; the host's log has korvan's own words and
// names korvan --check.
TEST_F(KorvanSessionTest, WhenKorvanCannotAnswerEachRequestIsToldAndItGoesOn) {
  const std::string unavailable = std::string(kUnavailable) + "\r\n";
  for (const AdapterBbs::Breakage& breakage : AdapterBbs::kBreakages()) {
    SCOPED_TRACE(breakage.name);
    AdapterBbs broken;
    breakage.breakIn(broken);
    // Korvan is run directly on the same broken directory, so the log can be checked against its
    // own words for this breakage.
    std::string korvanSaid = broken.korvanConsole("<Q1ABC> *AT U");
    startService({}, broken.path());
    std::unique_ptr<TelnetSession> user = connect("Q1ABC");
    expectReply(*user, "AT U\r\n", unavailable);
    expectReply(*user, "to\r\n", unavailable);
    // A line that is no request needs no run of korvan, so the hint still comes while requests
    // fail.
    expectReply(*user, "list\r\n", kHintLine);
    EXPECT_TRUE(user->sendBytes("B\r\n"));
    EXPECT_EQ(user->readUntilClosed(kWait), "");
    // The sessions have to be over before this round ends, because broken is destroyed with it
    // while service_ stays until the next startService().
    EXPECT_TRUE(sessionsEnd());
    EXPECT_NE(service_->standardError().find(
                  "korvan-session: Q1ABC: korvan left no reply for AT U: " +
                  korvanSaid + broken.failedStep(breakage) +
                  "; users are told the service is not available (korvan "
                  "--check in the BBS directory tells what to mend)\n"),
              std::string::npos)
        << service_->standardError();
    EXPECT_FALSE(broken.replyFileLeft());
  }
}

// Under inetd standard error goes nowhere, and a BBS directory without
// KORVAN.CFG leaves no ERROR.LOG either: --log keeps the trouble where the
// sysop looks. A log that cannot be opened is told, and users are served.
TEST_F(KorvanSessionTest, WithLogTheTroubleIsKeptInTheFileToo) {
  AdapterBbs broken;
  std::filesystem::remove(broken.directory().file("KORVAN.CFG"));
  TempDir logs;
  const std::string log = logs.file("korvan-session.log");
  startService({"--no-call", "--log", log}, broken.path());
  std::unique_ptr<TelnetSession> user =
      std::make_unique<TelnetSession>(port_, kWait);
  EXPECT_EQ(user->readUntil(kHintLine, kWait), kHintLine);
  expectReply(*user, "AT U\r\n", std::string(kUnavailable) + "\r\n");
  EXPECT_TRUE(user->sendBytes("B\r\n"));
  EXPECT_EQ(user->readUntilClosed(kWait), "");
  EXPECT_TRUE(sessionsEnd());
  // A log that is missing reads as empty and fails the three searches below. They are needed: an
  // empty text would be found in any standard error.
  const std::string told = testing::readFileIfThere(log).value_or("");
  EXPECT_NE(told.find("korvan-session: "), std::string::npos) << told;
  EXPECT_NE(told.find("AT U"), std::string::npos) << told;
  EXPECT_NE(told.find("KORVAN.CFG"), std::string::npos) << told;
  // The file gets a copy: what it holds must also stand, in one piece, on standard error.
  EXPECT_NE(service_->standardError().find(told), std::string::npos);
  EXPECT_FALSE(testing::fileExists(broken.directory().file("ERROR.LOG")));

  startService({"--log", logs.file("missing/korvan-session.log")});
  // connect() checks that the greeting comes although the log could not be opened. The returned
  // user is dropped at once, which closes the connection.
  connect("Q1ABC");
  EXPECT_TRUE(service_->waitForError(
      "korvan-session: --log " + logs.file("missing/korvan-session.log") +
      ": cannot be opened to append: No such file or directory"));
}

// With --listen the program refuses to start on such a directory. Started for one connection, it
// greets the user and answers each request with the unavailable line.
TEST_F(KorvanSessionTest, AMissingBbsDirectoryIsToldForEachRequest) {
  TempDir elsewhere;
  startService({}, elsewhere.file("nowhere"));
  std::unique_ptr<TelnetSession> user = connect("Q1ABC");
  expectReply(*user, "AT U\r\n", std::string(kUnavailable) + "\r\n");
  expectReply(*user, "I\r\n", std::string(kUnavailable) + "\r\n");
  EXPECT_TRUE(service_->waitForError("cannot enter the BBS directory " +
                                     elsewhere.file("nowhere")));
}

TEST_F(KorvanSessionTest, ALeadingWpIsTheCommandAfterIt) {
  startService();
  std::unique_ptr<TelnetSession> user = connect("Q1ABC");
  expectReply(*user, "WP ?\r\n", bbs_.korvanReply("<Q1ABC> *AT ?"));
  expectReply(*user, "WP AT U\r\n", bbs_.korvanReply("<Q1ABC> *AT U"));
  expectReply(*user, "wp i\r\n", bbs_.korvanReply("<Q1ABC> *AT I"));
  // WP is taken off before the words that end a session as well, not just before requests.
  EXPECT_TRUE(user->sendBytes("wp b\r\n"));
  EXPECT_EQ(user->readUntilClosed(kWait), "");
}

TEST_F(KorvanSessionTest,
       AUserWhoGoesInTheMiddleOfRepliesEndsOnlyTheirSession) {
  startService();
  {
    std::unique_ptr<TelnetSession> user = connect("Q1ABC");
    std::string requests;
    for (int i = 0; i < 2000; ++i) requests += "AT\r\n";
    EXPECT_TRUE(user->sendBytes(requests));
    EXPECT_FALSE(user->readUntil("addresses as listed", kWait).empty());
  }  // gone, with replies unread and more to come
  EXPECT_TRUE(sessionsEnd());
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
  std::unique_ptr<TelnetSession> next = connect("Q2ABC");
  expectReply(*next, "AT U\r\n", bbs_.korvanReply("<Q2ABC> *AT U"));
}

// A user who sends request after request and never reads holds the session
// only until a reply has waited the idle limit to be taken; with the small
// send buffer few runs are spent on replies nobody takes.
TEST_F(KorvanSessionTest, AUserWhoNeverReadsIsLeftAfterTheIdleLimit) {
  startService({"--idle", "2"});
  int user = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(user, 0);
  int receiveBuffer = 2048;
  // Set before connecting, so that the small receive window holds from the start of the connection
  // and the session soon has no room to send.
  setsockopt(user, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(
      ::connect(user, reinterpret_cast<sockaddr*>(&address), sizeof address),
      0);
  // The session has begun: the greeting has come.
  std::string call = "Q1ABC\r\n", greeting;
  // MSG_NOSIGNAL turns a connection closed by the other side into an error return; SIGPIPE would
  // end the whole test program.
  ASSERT_EQ(send(user, call.data(), call.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(call.size()));
  // Byte by byte, so that reading stops exactly at the end of the greeting. A closed or failed
  // connection leaves the loop early, and the comparison below then fails.
  while (greeting.size() < kHintLine.size()) {
    char byte;
    if (recv(user, &byte, 1, 0) != 1) break;
    greeting += byte;
  }
  ASSERT_EQ(greeting, kHintLine);
  ASSERT_EQ(sessions().size(), 1u);
  std::string requests;
  for (int i = 0; i < 10000; ++i) requests += "TO\r\n";
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(send(user, requests.data(), requests.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(requests.size()));
  // Nothing is read while this waits, so the session can end just by its own idle limit, not
  // because room was made for its replies.
  EXPECT_TRUE(sessionsEnd()) << "still running after " << kWait.count() << " s";
  auto took = std::chrono::steady_clock::now() - start;
  std::cerr
      << "the session that was never read ended after "
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
      << " ms\n";
  // The replies run are those the buffers took: a few, not ten thousand.
  std::string replies;
  char buffer[4096];
  // MSG_DONTWAIT takes what has already arrived; the loop ends at the first read that would have
  // to wait, at the end of the connection or at an error.
  for (ssize_t got;
       (got = recv(user, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
    replies.append(buffer, static_cast<std::size_t>(got));
  }
  std::size_t answered = 0;
  for (std::size_t at = 0;
       (at = replies.find(kListingEnd, at)) != std::string::npos;
       at += kListingEnd.size()) {
    ++answered;
  }
  std::cerr << answered << " of the 10000 requests were answered\n";
  EXPECT_GT(answered, 0u);
  // A loose bound, since the buffers' sizes depend on the host. A session that went on regardless
  // would come to 10000.
  EXPECT_LT(answered, 1000u);
  close(user);
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

// A session stopped by SIGTERM or SIGHUP in the middle of its requests
// removes the reply file of the request under way: none is left behind.
TEST_F(KorvanSessionTest, AStoppedSessionLeavesNoReplyFile) {
  startService();
  std::string requests;
  for (int i = 0; i < 2000; ++i) requests += "AT\r\n";
  for (int signal : {SIGTERM, SIGHUP}) {
    // The signal falls at a different point of a request each time, so one round would prove
    // little; both signals together make 50 stopped sessions.
    for (int round = 0; round < 25; ++round) {
      SCOPED_TRACE(::testing::Message()
                   << "signal " << signal << ", round " << round);
      std::unique_ptr<TelnetSession> user = connect("Q1ABC");
      EXPECT_TRUE(user->sendBytes(requests));
      // Replies are coming: the session is in the middle of its requests.
      EXPECT_FALSE(user->readUntil(kListingEnd, kWait).empty());
      std::vector<std::string> running = sessions();
      // The process id below must be that of this round's user, so the session of the round before
      // has to be gone, which sessionsEnd() sees to at the end of each round.
      ASSERT_EQ(running.size(), 1u);
      ASSERT_EQ(kill(std::stoi(running[0]), signal), 0);
      // The text is not compared: how many replies came before the signal took effect differs from
      // round to round.
      user->readUntilClosed(kWait);
      EXPECT_TRUE(sessionsEnd());
      EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
    }
  }
}

// Reply files that adapters killed outright left behind (K<pid>N<n>.OUT)
// are removed by the next adapter once they are a minute old, links
// themselves and not what they name; younger ones, and files of other
// names, stay.
TEST_F(KorvanSessionTest, StaleReplyFilesAreRemovedBeforeTheFirstRequest) {
  namespace fs = std::filesystem;
  const fs::path bbs = bbs_.path();
  TempDir outside;
  testing::writeFile((outside.path() / "kept").string(), "not ours");
  testing::writeFile((bbs / "K123N4.OUT").string(), "old");
  testing::writeFile((bbs / "K124N1.OUT").string(), "young");
  testing::writeFile((bbs / "U7.OUT").string(), "the host's");
  testing::writeFile((bbs / "K1N1.OUT.SAVE").string(), "no reply file");
  fs::create_symlink(outside.path() / "kept", bbs / "K125N2.OUT");
  fs::create_symlink(outside.path() / "gone", bbs / "K126N3.OUT");
  auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  // U7.OUT and K1N1.OUT.SAVE are made as old as K123N4.OUT, so that nothing but their names can
  // keep them. K124N1.OUT has the right name and stays because it is young.
  for (const char* name : {"K123N4.OUT", "U7.OUT", "K1N1.OUT.SAVE"}) {
    fs::last_write_time(bbs / name, old);
  }
  for (const char* link : {"K125N2.OUT", "K126N3.OUT"}) {
    // Leaves the access time alone and sets the modification time two minutes back, on the link
    // itself. fs::last_write_time follows links: it would age the file kept, and fail for
    // K126N3.OUT, whose target does not exist.
    timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 120, 0}};
    ASSERT_EQ(
        utimensat(AT_FDCWD, (bbs / link).c_str(), times, AT_SYMLINK_NOFOLLOW),
        0);
  }
  startService();
  std::unique_ptr<TelnetSession> user = connect("Q1ABC");
  expectReply(*user, "AT U\r\n", bbs_.korvanReply("<Q1ABC> *AT U"));
  // Closes the connection; without this the session would wait for the next line and sessionsEnd()
  // would not see it end.
  user.reset();
  EXPECT_TRUE(sessionsEnd());
  std::vector<std::string> expected = AdapterBbs::kFiles();
  for (const char* name : {"K124N1.OUT", "U7.OUT", "K1N1.OUT.SAVE"}) {
    expected.push_back(name);
  }
  // The names kept were appended behind the fixture's own, while files() is compared in sorted
  // order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(bbs_.files(), expected);
  EXPECT_EQ(testing::readFile((outside.path() / "kept").string()), "not ours");
  EXPECT_FALSE(fs::exists(outside.path() / "gone"));
}

TEST_F(KorvanSessionTest, AUserWhoClosesEndsTheSession) {
  startService();
  // The returned user is destroyed at the end of this statement, so the connection closes right
  // after the greeting. That is an ordinary end, and nothing is logged for it.
  connect("Q1ABC");
  EXPECT_TRUE(sessionsEnd());
  EXPECT_EQ(service_->standardError().find("korvan-session:"),
            std::string::npos)
      << service_->standardError();
}

// Each adapter's --help fits a terminal of 80 columns and names the words
// users type.
TEST(KorvanAdaptersHelpTest, TheHelpFitsEightyColumnsAndNamesTheWords) {
  for (const char* program : {"korvan-mail", "korvan-pg", "korvan-session"}) {
    SCOPED_TRACE(program);
    testing::ProgramResult result =
        testing::runProgram(builtProgram(program), {"--help"}, {});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    // rfind() with position 0 tries the start of the text alone, so this tests for a prefix.
    EXPECT_EQ(result.standardOutput.rfind(std::string("Usage: ") + program, 0),
              0u);
    std::size_t start = 0;
    for (std::size_t end;
         (end = result.standardOutput.find('\n', start)) != std::string::npos;
         start = end + 1) {
      EXPECT_LE(end - start, 80u)
          << result.standardOutput.substr(start, end - start);
    }
    std::string oneLine = result.standardOutput;
    // The list of words may be wrapped in the help. With line ends turned into blanks it is found
    // again, provided that continuation lines are not indented.
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    EXPECT_NE(oneLine.find(requestWordsList()), std::string::npos);
  }
}

// The values 0 and 86401 lie just outside either end of the range, and --idle=ten covers the
// joined form. Standard output has to stay empty because under inetd it is the user's connection.
TEST(KorvanSessionUsageTest, OptionsNoHostGivesAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    const char* told;
  } cases[] = {
      {{"--idle", "0"}, "--idle takes whole seconds from 1 to 86400"},
      {{"--idle", "86401"}, "--idle takes whole seconds from 1 to 86400"},
      {{"--idle=ten"}, "--idle takes whole seconds from 1 to 86400"},
      {{"--idle"}, "--idle needs a value"},
      {{"--port", "8011"}, "unknown option --port"},
      {{"Q1ABC"}, "no operands are taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    testing::ProgramResult result =
        testing::runProgram(builtProgram("korvan-session"), c.arguments, {});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(
        result.standardError.rfind(std::string("korvan-session: ") + c.told, 0),
        0u)
        << result.standardError;
  }
}

}  // namespace
}  // namespace korvan
