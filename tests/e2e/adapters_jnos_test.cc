// korvan-session under the real JNOS, set up as docs/jnos.md tells a JNOS
// sysop: korvan-session --listen on the host's side of JNOS's tun device
// (the guide's line: --no-call, --no-ff), reached by a mailbox user with
// `T host port` and with the guide's alias WP. The user gets korvan's reply
// bytes, with "?" for FFh, which JNOS's gateway passes in no form; a session
// without --no-ff shows what the gateway does with FFh, and that the user's
// next request survives it. Skipped where JNOS cannot be run (root,
// /dev/net/tun, KORVAN_JNOS: see support/jnos_host.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adapters/answerer.h"
#include "adapters/request_words.h"
#include "e2e/adapter_bbs.h"
#include "support/guide_blocks.h"
#include "support/jnos_host.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::AdapterBbs;
using testing::BackgroundProgram;
using testing::builtProgram;
using testing::JnosGuide;
using testing::JnosHost;
using testing::JnosLogin;
using testing::JnosUser;
using testing::TempDir;

const std::string kHintLine = hintText(Conversation::kYes) + "\r\n";
const std::string kSessionAddress = std::string(JnosGuide::kHostAddress) + ":" +
                                    std::to_string(JnosGuide::kSessionPort);
const std::string kGuidesT = "T " + std::string(JnosGuide::kHostAddress) + " " +
                             std::to_string(JnosGuide::kSessionPort);
// A session as the guide had it before --no-ff, on a port of its own.
constexpr int kDoublingPort = 8013;
const std::string kBackAtMailbox = "*** reconnected to N0JNS";

std::string withoutFf(std::string bytes) {
  std::erase(bytes, '\xFF');
  return bytes;
}

std::string withQuestionMarks(std::string bytes) {
  std::replace(bytes.begin(), bytes.end(), '\xFF', '?');
  return bytes;
}

class AdaptersUnderJnosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto reason = JnosHost::unavailable()) GTEST_SKIP() << *reason;
    host_ = std::make_unique<JnosHost>(jnos_.path() / "jnos");
    ASSERT_TRUE(host_->start()) << host_->log();
    guides_ = &listen(JnosGuide::listenArguments(bbs_.path()));
  }

  // korvan-session --listen inside JNOS's namespace, once it listens.
  BackgroundProgram& listen(const std::vector<std::string>& arguments) {
    BackgroundProgram& session = host_->startInside(
        builtProgram("korvan-session"), arguments, testing::ProgramOptions{});
    EXPECT_TRUE(session.waitForError("korvan-session: listening on port "))
        << session.standardError();
    return session;
  }

  // A mailbox user who has reached the session with the words given (T or
  // the alias) and got the hint.
  std::unique_ptr<JnosUser> inSession(const std::string& words,
                                      const std::string& address) {
    std::unique_ptr<JnosUser> user = host_->login(JnosHost::kUser);
    EXPECT_NE(user, nullptr) << host_->log();
    if (!user) return nullptr;
    EXPECT_NE(user->send(words, "*** connected to " + address + "\r\n"), "")
        << user->session().pending();
    EXPECT_EQ(user->session().readUntil(kHintLine, JnosUser::kTimeout),
              kHintLine)
        << user->session().pending();
    return user;
  }

  static void expectAnswer(JnosUser& user, const std::string& line,
                           const std::string& answer) {
    EXPECT_EQ(user.send(line, answer), answer) << user.session().pending();
  }

  AdapterBbs bbs_;
  TempDir jnos_;
  std::unique_ptr<JnosHost> host_;
  BackgroundProgram* guides_ = nullptr;
};

TEST_F(AdaptersUnderJnosTest, TAndTheAliasReachTheSessionAndBLeavesIt) {
  for (const std::string& words : {kGuidesT, std::string("WP")}) {
    SCOPED_TRACE(words);
    std::unique_ptr<JnosUser> user = inSession(words, kSessionAddress);
    ASSERT_NE(user, nullptr);
    expectAnswer(*user, "AT U", bbs_.korvanReply("<> *AT U"));
    expectAnswer(*user, "to", bbs_.korvanReply("<> *TO"));
    expectAnswer(*user, "?", bbs_.korvanReply("<> *AT ?"));
    expectAnswer(*user, "I", bbs_.korvanReply("<> *AT I"));
    EXPECT_NE(user->send("B", kBackAtMailbox), "") << user->session().pending();
    EXPECT_NE(user->session().readUntil(JnosUser::kPrompt, JnosUser::kTimeout),
              "");
    EXPECT_TRUE(host_->waitForNoConnection(JnosGuide::kSessionPort));
  }
  EXPECT_EQ(guides_->standardError().find("korvan-session: korvan"),
            std::string::npos)
      << guides_->standardError();
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

// JNOS's gateway answers IAC IAC to the session instead of passing FFh on,
// and drops a lone FFh with the byte after it: with the guide's --no-ff the
// user gets "?" in its place; a session that doubles it loses the byte, and
// the FFh JNOS sends back must not cost the user's next request.
TEST_F(AdaptersUnderJnosTest, AReplyHoldingFfArrivesAndTheNextRequestToo) {
  testing::writeFile(bbs_.directory().file("WP.DAT"),
                     testing::whitePagesFile({{'U', 0, "Q1AAA", "Q\xFFZ"},
                                              {'U', 0, "Q1BBB", "Q3BBS"}}));
  const std::string reply = bbs_.korvanReply("<> *AT");
  ASSERT_NE(reply.find("Q\xFFZ"), std::string::npos) << reply;
  const std::string users = bbs_.korvanReply("<> *AT U");

  std::unique_ptr<JnosUser> user = inSession(kGuidesT, kSessionAddress);
  ASSERT_NE(user, nullptr);
  expectAnswer(*user, "AT", withQuestionMarks(reply));
  expectAnswer(*user, "AT U", withQuestionMarks(users));
  EXPECT_NE(user->send("B", kBackAtMailbox), "");

  listen({"--listen",
          std::string(JnosGuide::kHostAddress) + ":" +
              std::to_string(kDoublingPort),
          "--no-call", "--bbs", bbs_.path()});
  user = inSession("T " + std::string(JnosGuide::kHostAddress) + " " +
                       std::to_string(kDoublingPort),
                   std::string(JnosGuide::kHostAddress) + ":" +
                       std::to_string(kDoublingPort));
  ASSERT_NE(user, nullptr);
  expectAnswer(*user, "AT", withoutFf(reply));
  expectAnswer(*user, "AT U", withoutFf(users));
  expectAnswer(*user, "TO", bbs_.korvanReply("<> *TO"));
}

// A user who hangs up in the session ends it: JNOS closes the connection.
TEST_F(AdaptersUnderJnosTest, AHangUpEndsTheSession) {
  std::unique_ptr<JnosUser> user = inSession(kGuidesT, kSessionAddress);
  ASSERT_NE(user, nullptr);
  expectAnswer(*user, "AT U", bbs_.korvanReply("<> *AT U"));
  EXPECT_EQ(host_->openConnections(JnosGuide::kSessionPort), 1);
  user.reset();
  EXPECT_TRUE(host_->waitForNoConnection(JnosGuide::kSessionPort));
  user = inSession("WP", kSessionAddress);
  ASSERT_NE(user, nullptr);
  expectAnswer(*user, "TO", bbs_.korvanReply("<> *TO"));
  EXPECT_FALSE(bbs_.replyFileLeft());
}

// The guide's inetd line, run as inetd runs it: standard error is the
// connection too, so the session drops it, and a BBS directory without
// KORVAN.CFG (which leaves no ERROR.LOG) is told in the --log file alone.
TEST_F(AdaptersUnderJnosTest,
       UnderInetdTheGuidesLogKeepsWhatStandardErrorLoses) {
  const std::string socketActivate = "/usr/bin/systemd-socket-activate";
  if (!testing::fileExists(socketActivate)) {
    GTEST_SKIP() << socketActivate << " is not installed (Debian's systemd)";
  }
  AdapterBbs broken;
  std::filesystem::remove(broken.directory().file("KORVAN.CFG"));
  const std::string log = (jnos_.path() / "korvan-session.log").string();
  const std::string address = std::string(JnosGuide::kHostAddress) + ":" +
                              std::to_string(kDoublingPort);
  std::vector<std::string> fields = testing::wordsOf(
      testing::withPlaces(testing::guideLine("jnos", "jnos-inetd"),
                          {{std::string(JnosGuide::kBbsPlace), broken.path()},
                           {"/var/log/korvan-session.log", log},
                           {kSessionAddress, address}}));
  ASSERT_GT(fields.size(), 7u);
  ASSERT_EQ(fields[0], address);
  ASSERT_EQ(fields[5], "/usr/bin/korvan-session");
  std::vector<std::string> arguments = {"--listen=" + fields[0],
                                        "--accept",
                                        "--inetd",
                                        "/bin/sh",
                                        "-c",
                                        "exec \"$0\" \"$@\" 2>&1",
                                        builtProgram("korvan-session")};
  arguments.insert(arguments.end(), fields.begin() + 7, fields.end());
  BackgroundProgram& inetd =
      host_->startInside(socketActivate, arguments, testing::ProgramOptions{});
  ASSERT_TRUE(inetd.waitForError("Listening on")) << inetd.standardError();

  std::unique_ptr<JnosUser> user =
      inSession("T " + std::string(JnosGuide::kHostAddress) + " " +
                    std::to_string(kDoublingPort),
                address);
  ASSERT_NE(user, nullptr);
  expectAnswer(*user, "AT U", std::string(kUnavailable) + "\r\n");
  EXPECT_NE(user->send("B", kBackAtMailbox), "") << user->session().pending();
  EXPECT_TRUE(host_->waitForNoConnection(kDoublingPort));
  const std::string told = testing::readFileIfThere(log).value_or("");
  EXPECT_NE(told.find("AT U"), std::string::npos) << told;
  EXPECT_NE(told.find("KORVAN.CFG"), std::string::npos) << told;
  EXPECT_EQ(inetd.standardError().find("korvan-session:"), std::string::npos)
      << inetd.standardError();
  EXPECT_FALSE(testing::fileExists(broken.directory().file("ERROR.LOG")));
}

// T and an alias that runs it need permission 0x10 in ftpusers; an alias
// takes no words: "WP" with words is JNOS's own WP, a sysop's command.
TEST_F(AdaptersUnderJnosTest, TheGatewayNeedsItsPermissionAndTheAliasNoWords) {
  std::unique_ptr<JnosUser> barred = host_->login(JnosHost::kBarredUser);
  ASSERT_NE(barred, nullptr) << host_->log();
  for (const std::string& words : {kGuidesT, std::string("WP")}) {
    EXPECT_NE(barred->command(words).find("Permission denied."),
              std::string::npos);
  }
  std::unique_ptr<JnosUser> user = host_->login(JnosHost::kUser);
  ASSERT_NE(user, nullptr) << host_->log();
  EXPECT_NE(user->command("WP AT U").find("only available to the SYSOP"),
            std::string::npos);
}

}  // namespace
}  // namespace korvan
