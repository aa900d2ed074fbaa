// korvan-session --listen started for a test: on a loopback port the system
// picks (the program tells which on standard error), in the adapters' BBS
// directory, with users who connect as a host's users do.
#ifndef KORVAN_TESTS_E2E_LISTENING_SESSIONS_H_
#define KORVAN_TESTS_E2E_LISTENING_SESSIONS_H_

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/request_words.h"
#include "e2e/adapter_bbs.h"
#include "support/background_program.h"
#include "support/log_lines.h"
#include "support/program_runner.h"
#include "support/telnet_session.h"

namespace korvan::testing {

inline constexpr auto kListenWait = std::chrono::seconds(20);
inline constexpr std::string_view kListening =
    "korvan-session: listening on port ";

class ListeningSessionsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (server_ && server_->running()) {
      server_->signal(SIGTERM);
      server_->wait();
    }
  }

  static const std::string& hintLine() {
    static const std::string line = hintText(Conversation::kYes) + "\r\n";
    return line;
  }

  // Starts korvan-session --listen on a port the system picks.
  void startServer(const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"--listen", "127.0.0.1:0", "--bbs",
                                          bbs_.path()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    std::vector<std::string> words =
        commandLine(builtProgram("korvan-session"), arguments);
    std::vector<std::string> rest(words.begin() + 1, words.end());
    server_ =
        std::make_unique<BackgroundProgram>(words[0], rest, ProgramOptions{});
    ASSERT_TRUE(server_->waitForError("\n", 1)) << server_->standardError();
    ASSERT_TRUE(startsWithTimeStamp(server_->standardError()))
        << server_->standardError();
    const std::string told = withoutTimeStamps(server_->standardError());
    ASSERT_EQ(told.rfind(kListening, 0), 0u) << told;
    port_ = std::stoi(told.substr(kListening.size()));
  }

  // A user connected by the host: the call-sign line sent, the greeting read.
  std::unique_ptr<TelnetSession> connect(const std::string& callLine) {
    auto user = std::make_unique<TelnetSession>(port_, kListenWait);
    EXPECT_TRUE(user->connected());
    EXPECT_TRUE(user->sendBytes(callLine + "\r\n"));
    EXPECT_EQ(user->readUntil(hintLine(), kListenWait), hintLine());
    return user;
  }

  void expectReply(TelnetSession& user, const std::string& bytes,
                   const std::string& reply) {
    EXPECT_TRUE(user.sendBytes(bytes));
    EXPECT_EQ(user.readUntil(reply, kListenWait), reply) << user.pending();
  }

  AdapterBbs bbs_;
  std::unique_ptr<BackgroundProgram> server_;
  int port_ = 0;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_LISTENING_SESSIONS_H_
