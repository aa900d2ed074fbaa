// The resident server in this process, called through the real socket by
// korvan's side of the multiplex interrupt: its claim before anything slow,
// its refusals in words, its signals.
#include "platform/posix/resident_server_posix.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "callbook/callbook.h"
#include "platform/posix/multiplex_posix.h"
#include "resident/resident_callbook.h"
#include "support/fake_process.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::FakeProcess;
using testing::fileExists;
using testing::TempDir;

// Each test gets a directory of its own, so its sockets and claims cannot meet those of another
// test. Servers are locals of the tests and go before the fixture does, which keeps log_ and
// callbook_ valid for as long as a server may use them.
class ResidentServerPosixTest : public ::testing::Test {
 protected:
  ResidentServerOptions options(std::uint8_t id = 0x99) const {
    ResidentServerOptions options;
    options.directory = directory();
    options.id = id;
    return options;
  }
  std::unique_ptr<ResidentServer> claim(std::uint8_t id = 0x99) {
    return claimResidentServer(options(id), [this](std::string_view line) {
      log_.emplace_back(line);
    });
  }
  std::string directory() const { return dir_.file("run"); }
  std::string socketPath() const {
    return multiplexSocketPath(directory(), 0x99);
  }
  // The name goes in as the call sign and is replaced in place, so three outcomes can be told
  // apart: "Alma" for a call sign found, "" for one the server does not know, and the call sign
  // unchanged when nobody answers.
  Text lookUp(const std::string& callSign) {
    FakeProcess process;
    MultiplexPosix multiplex(directory(), std::chrono::milliseconds(500));
    Text name = callSign;
    lookUpCallbookName(process, multiplex, name);
    return name;
  }

  TempDir dir_;
  std::vector<std::string> log_;
  // The lambda is called on the spot, so the database is filled before the callbook is built with
  // it.
  ResidentCallbook callbook_{0x99, [] {
                               auto database =
                                   std::make_shared<CallbookDatabase>();
                               database->add("Q1ABC", "Alma");
                               return database;
                             }()};
};

// Why a claim or an open was refused, or "" when it was not.
std::string refusal(const std::function<void()>& attempt) {
  // Only a ResidentFailure becomes text; any other exception goes on and fails the test.
  try {
    attempt();
  } catch (const ResidentFailure& failure) {
    return failure.what();
  }
  return "";
}

TEST_F(ResidentServerPosixTest, AServedIdIsRefusedAtTheClaim) {
  std::unique_ptr<ResidentServer> first = claim();
  first->open();
  EXPECT_EQ(
      refusal([&] { claim(); }),
      "another korvan-callbook is already serving id 99h on " + socketPath());
  // This second server is a temporary that goes at the end of the expression, while the first
  // keeps its claim on 99h.
  EXPECT_EQ(refusal([&] { claim(0xC8)->open(); }), "") << "another id is free";
  EXPECT_EQ(lookUp("Q1ABC"), "Q1ABC") << "nothing answers before serve";
}

TEST_F(ResidentServerPosixTest,
       NothingListensUntilOpenAndAStaleSocketGoesThen) {
  std::filesystem::create_directory(directory());
  std::filesystem::permissions(directory(), std::filesystem::perms::owner_all);
  {
    // Closing a bound Unix socket does not remove its path, so the end of this block leaves a
    // socket file that nobody listens on.
    UniqueFd dead(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address = *unixSocketAddress(socketPath());
    ASSERT_EQ(::bind(dead.get(), reinterpret_cast<sockaddr*>(&address),
                     sizeof address),
              0);
  }
  std::unique_ptr<ResidentServer> server = claim();
  EXPECT_TRUE(fileExists(socketPath())) << "the stale socket stays till open";
  EXPECT_TRUE(log_.empty());
  server->open();
  EXPECT_EQ(log_, std::vector<std::string>{"removed the stale socket " +
                                           socketPath()});
  server.reset();
  EXPECT_FALSE(fileExists(socketPath())) << "its own socket goes with it";
}

TEST_F(ResidentServerPosixTest, ServesUntilSigtermAndReloadsOnSighup) {
  std::unique_ptr<ResidentServer> server = claim();
  server->open();
  // The count is raised on the thread that runs serve(), hence atomic.
  std::atomic<int> reloads = 0;
  // serve() blocks until a stop signal, so it runs on a thread of its own while the test plays the
  // caller. The socket is open by now, so a lookup that comes before serve() has started can wait
  // in its queue.
  std::future<std::string> stop = std::async(std::launch::async, [&] {
    return server->serve(callbook_, [&] { ++reloads; });
  });
  EXPECT_EQ(lookUp("Q1ABC"), "Alma");
  EXPECT_EQ(lookUp("Q2ABC"), "");
  ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
  EXPECT_EQ(lookUp("Q1ABC"), "Alma") << "still serving after SIGHUP";
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  // get() waits for serve() to return, so the reload count below is final.
  EXPECT_EQ(stop.get(), "SIGTERM");
  EXPECT_EQ(reloads, 1);
  server.reset();
  EXPECT_FALSE(fileExists(socketPath()));
}

// The signal is sent before open() and serve(). Without the claim's handling SIGINT would end the
// test process; here serve() finds it waiting and returns at once, so no second thread is needed.
TEST_F(ResidentServerPosixTest, SignalsCaughtFromTheClaimWaitForServe) {
  std::unique_ptr<ResidentServer> server = claim();
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
  server->open();
  EXPECT_EQ(server->serve(callbook_, [] {}), "SIGINT");
}

}  // namespace
}  // namespace korvan
