// korvan-session --listen as a host without inetd runs it: the program
// listens on a loopback port the system picks (it tells which on standard
// error) and serves each TCP connection as one session, beside the others.
// Each reply must be the reply file korvan writes for the same request.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapters/answerer.h"
#include "e2e/listening_sessions.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::AdapterBbs;
using testing::builtProgram;
using testing::ProgramResult;
using testing::TelnetSession;

constexpr auto kWait = testing::kListenWait;

using KorvanSessionListenTest = testing::ListeningSessionsTest;

TEST_F(KorvanSessionListenTest, ATcpUserGetsKorvansRepliesByteForByte) {
  startServer();
  std::unique_ptr<TelnetSession> user = connect("Q1ABC-7");
  expectReply(*user, "AT U\r\n", bbs_.korvanReply("<Q1ABC> *AT U"));
  expectReply(*user, "to\r\n", bbs_.korvanReply("<Q1ABC> *TO"));
  expectReply(*user, "list all\r\n", hintLine());
  EXPECT_TRUE(user->sendBytes("BYE\r\n"));
  EXPECT_EQ(user->readUntilClosed(kWait), "");
  EXPECT_TRUE(user->closed());
  // The next user is served by the same program.
  std::unique_ptr<TelnetSession> next = connect("Q2ABC");
  expectReply(*next, "AT\r\n", bbs_.korvanReply("<Q2ABC> *AT"));
  EXPECT_TRUE(server_->running());
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

TEST_F(KorvanSessionListenTest, SixteenUsersAtOnceEachGetTheirOwnReplies) {
  startServer({"--per-address", "0"});  // all from 127.0.0.1, as BPQ's are
  // A user who connects and then neither types nor reads holds nobody up.
  TelnetSession silent(port_, kWait);
  ASSERT_TRUE(silent.connected());
  struct User {
    std::string call;
    std::unique_ptr<TelnetSession> session;
  };
  std::vector<User> users;
  for (int i = 0; i < 16; ++i) {
    std::string call = "Q1A" + std::string(1, static_cast<char>('A' + i));
    users.push_back({call, connect(call + "-" + std::to_string(i))});
  }
  const char* requests[] = {"AT U", "TO", "AT"};
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < users.size(); ++i) {
      std::string request = requests[(i + round) % 3];
      EXPECT_TRUE(users[i].session->sendBytes(request + "\r\n"));
    }
    // Read in the reverse order of asking: no session waits for another.
    for (std::size_t i = users.size(); i-- > 0;) {
      std::string request = requests[(i + round) % 3];
      std::string reply =
          bbs_.korvanReply("<" + users[i].call + "> *" + request);
      EXPECT_EQ(users[i].session->readUntil(reply, kWait), reply)
          << users[i].call << " " << request;
    }
  }
  for (User& user : users) {
    EXPECT_TRUE(user.session->sendBytes("B\r\n"));
    EXPECT_EQ(user.session->readUntilClosed(kWait), "");
  }
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

TEST_F(KorvanSessionListenTest, AConnectionOverMaxIsClosedAndTheOthersGoOn) {
  startServer({"--max", "2"});
  std::unique_ptr<TelnetSession> first = connect("Q1ABC");
  std::unique_ptr<TelnetSession> second = connect("Q2ABC");
  TelnetSession third(port_, kWait);
  ASSERT_TRUE(third.connected());
  EXPECT_TRUE(third.sendBytes("Q3ABC\r\nAT\r\n"));
  EXPECT_EQ(third.readUntilClosed(kWait), "");
  EXPECT_TRUE(third.closed());
  EXPECT_TRUE(server_->waitForError("is closed: 2 connections are served"));
  expectReply(*first, "AT\r\n", bbs_.korvanReply("<Q1ABC> *AT"));
  // Once one has left, a new connection is served again.
  EXPECT_TRUE(second->sendBytes("Q\r\n"));
  EXPECT_EQ(second->readUntilClosed(kWait), "");
  std::unique_ptr<TelnetSession> fourth = connect("Q4ABC");
  expectReply(*fourth, "TO\r\n", bbs_.korvanReply("<Q4ABC> *TO"));
}

// One address gets --per-address N of the slots; the one after is closed,
// and a flood of such is told in two lines, the second with the count.
TEST_F(KorvanSessionListenTest, OneAddressHoldsNoMoreThanItsShare) {
  startServer({"--max", "4", "--per-address", "2"});
  std::unique_ptr<TelnetSession> first = connect("Q1ABC");
  std::unique_ptr<TelnetSession> second = connect("Q2ABC");
  for (int i = 0; i < 50; ++i) {
    TelnetSession more(port_, kWait);
    ASSERT_TRUE(more.connected());
    EXPECT_EQ(more.readUntilClosed(kWait), "");
    EXPECT_TRUE(more.closed());
  }
  expectReply(*first, "AT\r\n", bbs_.korvanReply("<Q1ABC> *AT"));
  EXPECT_TRUE(second->sendBytes("B\r\n"));
  EXPECT_EQ(second->readUntilClosed(kWait), "");
  std::unique_ptr<TelnetSession> again = connect("Q3ABC");
  expectReply(*again, "TO\r\n", bbs_.korvanReply("<Q3ABC> *TO"));
  server_->signal(SIGTERM);
  ProgramResult result = server_->wait();
  const std::string closed =
      " is closed: 2 connections from 127.0.0.1 are served already";
  // Fifty closed within a few seconds: one line, and one with the count of
  // the rest (a later line or the stop tells it, where a stop is caught).
  std::size_t told = 0;
  for (std::size_t at = 0;
       (at = result.standardError.find(closed, at)) != std::string::npos;
       at += closed.size()) {
    ++told;
  }
  EXPECT_GE(told, 1u) << result.standardError;
  EXPECT_LE(told, 6u) << result.standardError;
  if (testing::hostFacts().stopSignalsCaught) {
    EXPECT_NE(result.standardError.find(" more connections closed since, the "
                                        "last: a connection from 127.0.0.1:"),
              std::string::npos)
        << result.standardError;
  }
}

TEST_F(KorvanSessionListenTest, ASessionEndsAtTheLongestAndTheUserIsTold) {
  startServer({"--longest", "1", "--idle", "600"});
  std::unique_ptr<TelnetSession> user = connect("Q1ABC");
  expectReply(*user, "AT\r\n", bbs_.korvanReply("<Q1ABC> *AT"));
  EXPECT_EQ(user->readUntilClosed(kWait),
            "Korvan white pages: a session lasts at most 1 second, the "
            "session ends.\r\n");
  EXPECT_TRUE(server_->waitForError(
      "korvan-session: Q1ABC: session ended: the session lasted the longest "
      "a session may, 1 second"));
}

// The sysop is told of a request without a reply while its session goes
// on, not when it ends.
TEST_F(KorvanSessionListenTest, ASessionsTroubleIsLoggedAsItHappens) {
  startServer();
  std::unique_ptr<TelnetSession> user = connect("Q1ABC");
  std::filesystem::remove(bbs_.directory().file("KORVAN.CFG"));
  const std::string unavailable = std::string(kUnavailable) + "\r\n";
  for (int i = 0; i < 3; ++i) expectReply(*user, "AT U\r\n", unavailable);
  EXPECT_TRUE(server_->waitForError("Q1ABC: korvan left no reply for AT U"));
  EXPECT_TRUE(user->sendBytes("B\r\n"));
  EXPECT_EQ(user->readUntilClosed(kWait), "");
  EXPECT_TRUE(
      server_->waitForError("korvan-session: Q1ABC: 2 times more in this "
                            "session: korvan left no reply for AT U"));
  const std::string told = server_->standardError();
  const std::string trouble = "korvan-session: Q1ABC: korvan left no reply";
  EXPECT_EQ(told.find(trouble), told.rfind(trouble)) << told;
}

TEST_F(KorvanSessionListenTest, TheSessionsKeepTheIdleLimitOfOneUnderInetd) {
  startServer({"--idle", "1"});
  std::unique_ptr<TelnetSession> user = connect("Q1ABC");
  EXPECT_EQ(user->readUntilClosed(kWait),
            "Korvan white pages: no line for 1 second, the session ends.\r\n");
  EXPECT_TRUE(user->closed());
  EXPECT_TRUE(server_->waitForError(
      "korvan-session: Q1ABC: session ended: no line within the idle limit"));
  EXPECT_TRUE(server_->running());
}

// A user who sends request after request and never reads is left once a
// reply has waited the idle limit to be taken, as under inetd, and holds up
// no other user meanwhile.
TEST_F(KorvanSessionListenTest, AUserWhoNeverReadsIsLeftAndHoldsNobodyUp) {
  startServer({"--idle", "2"});
  TelnetSession reader(port_, kWait, 2048);
  ASSERT_TRUE(reader.connected());
  EXPECT_TRUE(reader.sendBytes("Q1ABC\r\n"));
  EXPECT_EQ(reader.readUntil(hintLine(), kWait), hintLine());
  std::string requests;
  for (int i = 0; i < 10000; ++i) requests += "TO\r\n";
  EXPECT_TRUE(reader.sendBytes(requests));
  // While the reader's session answers and then waits for room to send,
  // another is served, again and again, until the reader's session has left
  // it: the connection it closed resets at the next line the reader sends,
  // which the session, waiting to send, would not read.
  std::unique_ptr<TelnetSession> other = connect("Q2ABC");
  int servedMeanwhile = 0;
  auto deadline = std::chrono::steady_clock::now() + kWait;
  while (reader.sendBytes("\r\n") &&
         std::chrono::steady_clock::now() < deadline) {
    expectReply(*other, "AT U\r\n", bbs_.korvanReply("<Q2ABC> *AT U"));
    ++servedMeanwhile;
  }
  EXPECT_GT(servedMeanwhile, 0);
  EXPECT_LT(std::chrono::steady_clock::now(), deadline)
      << "the reader's session was not left";
  // Only now is anything read: what the buffers held, then the end.
  std::string replies = reader.readUntilClosed(kWait);
  EXPECT_TRUE(reader.closed());
  std::size_t answered = 0;
  for (std::size_t at = 0;
       (at = replies.find("addresses as listed", at)) != std::string::npos;
       ++at) {
    ++answered;
  }
  EXPECT_GT(answered, 0u);
  EXPECT_LT(answered, 1000u);
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

TEST_F(KorvanSessionListenTest, StopSignalsEndEverySessionAndTheProgram) {
  if (!testing::hostFacts().stopSignalsCaught) {
    GTEST_SKIP() << "this host ends a program at once on SIGTERM and SIGINT";
  }
  std::vector<int> stops = {SIGTERM, SIGINT};
#ifdef SIGHUP
  stops.push_back(SIGHUP);
#endif
  for (int signal : stops) {
    SCOPED_TRACE(signal);
    startServer();
    std::unique_ptr<TelnetSession> waiting = connect("Q1ABC");
    std::unique_ptr<TelnetSession> asking = connect("Q2ABC");
    std::string requests;
    for (int i = 0; i < 200; ++i) requests += "AT U\r\n";
    EXPECT_TRUE(asking->sendBytes(requests));
    EXPECT_FALSE(asking->readUntil("addresses as listed", kWait).empty());
    server_->signal(signal);
    ProgramResult result = server_->wait();
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardError.find("korvan-session: stopped by "),
              std::string::npos)
        << result.standardError;
    waiting->readUntilClosed(kWait);
    EXPECT_TRUE(waiting->closed());
    asking->readUntilClosed(kWait);
    EXPECT_TRUE(asking->closed());
    EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
  }
}

TEST(KorvanSessionListenUsageTest, AddressesAndCountsItCannotTakeAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* told;
  } cases[] = {
      {{"--listen", "127.0.0.1:65536"}, 2, "--listen takes PORT, ADDR:PORT"},
      {{"--listen", "127.0.0.1:"}, 2, "--listen takes PORT, ADDR:PORT"},
      {{"--listen", ":8000"}, 2, "--listen takes PORT, ADDR:PORT"},
      {{"--listen", "::1:8000"}, 2, "--listen takes PORT, ADDR:PORT"},
      {{"--listen", "0", "--max", "0"}, 2, "--max takes a whole number"},
      {{"--listen", "0", "--max", "1001"}, 2, "--max takes a whole number"},
      {{"--max", "5"}, 2, "--max is taken with --listen only"},
      {{"--listen", "localhost:0"},
       1,
       "localhost is no numeric IPv4 or IPv6 address"},
      {{"--listen", "192.0.2.1:0"}, 1, "cannot listen on 192.0.2.1:0"},
  };
  testing::TempDir bbs;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = {"--bbs", bbs.path().string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProgramResult result =
        testing::runProgram(builtProgram("korvan-session"), arguments, {});
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(testing::withoutTimeStamps(result.standardError)
                  .rfind(std::string("korvan-session: ") + c.told, 0),
              0u)
        << result.standardError;
  }
}

// Every user would be refused: it does not start, and says where the
// directory comes from. KORVAN_BBS in double quotes, as cmd's set NAME="..."
// leaves it, is the path between them on Windows.
TEST(KorvanSessionListenUsageTest, ABbsDirectoryThatIsNotThereIsRefused) {
  testing::TempDir dir;
  std::string missing = dir.file("nowhere");
  struct Case {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
  } cases[] = {
      {{"--bbs", missing, "--listen", "0"}, {}},
      {{"--listen", "0"}, {{"KORVAN_BBS", missing}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    testing::ProgramOptions options;
    options.environment = c.environment;
    ProgramResult result = testing::runProgram(builtProgram("korvan-session"),
                                               c.arguments, options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError.rfind(
                  "korvan-session: not listening: cannot enter the BBS "
                  "directory " +
                      missing + ": ",
                  0),
              0u)
        << result.standardError;
    EXPECT_NE(result.standardError.find(
                  "(give the BBS directory with --bbs DIR or KORVAN_BBS)"),
              std::string::npos)
        << result.standardError;
  }
}

}  // namespace
}  // namespace korvan
