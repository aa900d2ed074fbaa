// korvan-session and korvan-pg under the real LinBPQ, set up with the
// lines docs/bpq.md gives a BPQ sysop, read from the guide (its places the
// test's): the session as the application KORVAN on a CMDPORT in TRANS
// mode, started by the crontab's --listen line (InetdUnderLinbpqTest: by
// the inetd line), korvan-pg as the PG program KORVAN through the guide's
// wrapper and PGList line. A telnet user at the node or at the BBS gets
// korvan's reply bytes; a PG user's words reach LinBPQ's shell, as the
// guide warns. One more application, KPLAIN, is the session in LinBPQ's
// default mode, where LinBPQ cuts long lines and tells of a user who has
// gone with a line of text. Skipped where LinBPQ or systemd-socket-activate
// cannot be run.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapters/answerer.h"
#include "adapters/host_output.h"
#include "adapters/request_words.h"
#include "e2e/adapter_bbs.h"
#include "e2e/session_service_posix.h"
#include "support/guide_blocks.h"
#include "support/linbpq_host.h"
#include "support/log_lines.h"
#include "support/program_runner.h"
#include "support/scratch_directory.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::AdapterBbs;
using testing::builtProgram;
using testing::LinbpqHost;
using testing::LinbpqLogin;
using testing::LinbpqOptions;
using testing::LinbpqUser;
using testing::SessionService;
using testing::TempDir;

const std::string kHintLine = hintText(Conversation::kYes) + "\r\n";
const std::string kBackAtNode = "Returned to Node BPQNOD:Q1BPQ\r\n";

// The guide's place of the BBS directory and the session's port.
constexpr const char* kGuideBbs = "/var/lib/korvan/bbs";
constexpr const char* kGuidePort = "8011";

// korvan-session serving the application KORVAN as docs/bpq.md starts it:
// by the --listen line of the BBS user's crontab, run by /bin/sh as cron
// runs it (on a port the system picks, its log in a directory of the
// test's; GuideLinesTest checks that it is the guide's --listen line), or by
// its inetd line (under systemd-socket-activate, as inetd would run it).
enum class GuideListener { kListen, kInetd };

class GuideSessions {
 public:
  ~GuideSessions() {
    if (listening_ && listening_->running()) {
      listening_->signal(SIGTERM);
      listening_->wait();
    }
  }

  void start(GuideListener listener, const std::string& bbs) {
    const testing::Places places = {{kGuideBbs, bbs}};
    if (listener == GuideListener::kInetd) {
      std::vector<std::string> fields = testing::wordsOf(
          testing::withPlaces(testing::guideLine("bpq", "bpq-inetd"), places));
      ASSERT_GT(fields.size(), 7u);
      EXPECT_EQ(fields[0], std::string("127.0.0.1:") + kGuidePort);
      EXPECT_EQ(fields[1] + " " + fields[2] + " " + fields[3],
                "stream tcp nowait");
      ASSERT_EQ(fields[5], "/usr/bin/korvan-session");
      ASSERT_EQ(fields[6], "korvan-session");
      ASSERT_TRUE(inetd_.start(
          bbs, std::vector<std::string>(fields.begin() + 7, fields.end())))
          << inetd_.standardError();
      port_ = inetd_.port();
      return;
    }
    const std::string atBoot = "@reboot ";
    const std::string line = testing::guideLine("bpq", "bpq-crontab");
    ASSERT_EQ(line.rfind(atBoot, 0), 0u) << line;
    const std::string command = testing::withPlaces(
        line.substr(atBoot.size()),
        {{"/usr/bin/korvan-session", builtProgram("korvan-session")},
         {kGuideBbs, bbs},
         {kGuideLog, log_.string()},
         {std::string("--listen ") + kGuidePort, "--listen 0"}});
    ASSERT_NE(command.find(" 2>>" + log_.string()), std::string::npos)
        << command;
    ASSERT_NE(command.find("--listen 0 "), std::string::npos) << command;
    listening_ = std::make_unique<testing::BackgroundProgram>(
        "/bin/sh", std::vector<std::string>{"-c", "exec " + command},
        testing::ProgramOptions{});
    // It tells its port in the log.
    auto deadline = std::chrono::steady_clock::now() + SessionService::kWait;
    while (logText().find('\n') == std::string::npos && listening_->running() &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string told = testing::withoutTimeStamps(logText());
    ASSERT_EQ(told.rfind(kListening, 0), 0u) << told;
    port_ = std::stoi(told.substr(kListening.size()));
  }

  int port() const { return port_; }

  // Every session has ended and none told of trouble.
  void expectQuietEnd() {
    if (listening_) {
      EXPECT_EQ(testing::withoutTimeStamps(logText()),
                std::string(kListening) + std::to_string(port_) + "\n");
      return;
    }
    EXPECT_TRUE(inetd_.sessionsEnd());
    EXPECT_EQ(inetd_.standardError().find("korvan-session:"), std::string::npos)
        << inetd_.standardError();
  }

 private:
  static constexpr std::string_view kListening =
      "korvan-session: listening on port ";
  static constexpr const char* kGuideLog = "/home/bbs/korvan-session.log";

  std::string logText() const {
    return testing::readFileIfThere(log_).value_or("");
  }

  testing::ScratchDirectory logDirectory_{"korvan-cron"};
  const std::filesystem::path log_ =
      logDirectory_.path() / "korvan-session.log";
  SessionService inetd_;
  std::unique_ptr<testing::BackgroundProgram> listening_;
  int port_ = 0;
};

// The guide's bpq32.cfg lines for the application, its CMDPORT the port
// the session listens on here; the test's own ports and applications after
// them.
LinbpqOptions guideApplication(int korvanPort,
                               const std::vector<int>& morePorts,
                               const std::vector<std::string>& more) {
  LinbpqOptions options;
  for (const std::string& line : testing::guideLinesWithout(
           testing::guideBlock("bpq", "bpq-application"), ";")) {
    if (line.rfind("CMDPORT=", 0) == 0) {
      for (const std::string& port :
           testing::wordsOf(line.substr(std::string("CMDPORT=").size()))) {
        EXPECT_EQ(port, kGuidePort) << line;
        options.commandPorts.push_back(korvanPort);
      }
    } else {
      options.applications.push_back(line);
    }
  }
  EXPECT_EQ(options.commandPorts.size(), 1u);
  EXPECT_EQ(options.applications.size(), 1u);
  options.commandPorts.insert(options.commandPorts.end(), morePorts.begin(),
                              morePorts.end());
  options.applications.insert(options.applications.end(), more.begin(),
                              more.end());
  options.pgList = testing::guideBlock("bpq", "bpq-pglist");
  return options;
}

// PG/korvan as docs/bpq.md gives it, for this test's programs and BBS
// directory.
std::string pgWrapper(const std::string& bbsDirectory) {
  std::string script;
  for (const std::string& line : testing::guideBlock("bpq", "bpq-pg-wrapper")) {
    script += line + "\n";
  }
  return testing::withPlaces(script,
                             {{"/usr/bin/korvan-pg", builtProgram("korvan-pg")},
                              {kGuideBbs, bbsDirectory}});
}

class AdaptersUnderLinbpqTest : public ::testing::Test {
 protected:
  explicit AdaptersUnderLinbpqTest(
      GuideListener listener = GuideListener::kListen)
      : listener_(listener) {}

  void SetUp() override {
    if (auto reason = LinbpqHost::unavailable()) GTEST_SKIP() << *reason;
    if (!SessionService::installed()) {
      GTEST_SKIP() << SessionService::kSocketActivate
                   << " is not installed (Debian's systemd)";
    }
    ASSERT_NO_FATAL_FAILURE(trans_.start(listener_, bbs_.path()));
    ASSERT_TRUE(plain_.start(bbs_.path())) << plain_.standardError();
    LinbpqOptions options = guideApplication(
        trans_.port(), {plain_.port()}, {"APPLICATION 3,KPLAIN,C 1 HOST 1 S"});
    host_ = std::make_unique<LinbpqHost>(bpq_.path() / "bpq", options);
    host_->writePg("korvan", pgWrapper(bbs_.path()));
    ASSERT_TRUE(host_->start()) << host_->log();
  }

  // A user at the node who has typed the application's name and got the
  // hint.
  std::unique_ptr<LinbpqUser> inApplication(const LinbpqLogin& login,
                                            const std::string& name) {
    std::unique_ptr<LinbpqUser> user = host_->login(login);
    EXPECT_NE(user, nullptr) << host_->log();
    if (!user) return nullptr;
    std::string said = user->send(name, kHintLine);
    EXPECT_EQ(said, "*** Connected to " + name + "      \r\n" + kHintLine)
        << user->session().pending();
    return user;
  }

  // The BBS user, new to the BBS: its name prompt answered, at the prompt.
  std::unique_ptr<LinbpqUser> atBbs() {
    std::unique_ptr<LinbpqUser> user = host_->login(LinbpqHost::kBbsUser);
    EXPECT_NE(user, nullptr) << host_->log();
    if (!user) return nullptr;
    EXPECT_FALSE(user->session()
                     .readUntil("Please enter your Name", LinbpqUser::kTimeout)
                     .empty());
    EXPECT_FALSE(user->command("Gus").empty());
    return user;
  }

  // What arrives for a line, compared with exactly the expected bytes.
  static void expectAnswer(LinbpqUser& user, const std::string& line,
                           const std::string& answer) {
    EXPECT_EQ(user.send(line, answer), answer) << user.session().pending();
  }

  // Users at the node, with and without an SSID, in the application.
  void usersGetKorvansReplyBytes() {
    for (const LinbpqLogin& login :
         {LinbpqHost::kNodeUser, LinbpqHost::kSsidUser}) {
      SCOPED_TRACE(login.callSign);
      const std::string call(login.callSign.substr(0, 5));
      std::unique_ptr<LinbpqUser> user = inApplication(login, "KORVAN");
      ASSERT_NE(user, nullptr);
      expectAnswer(*user, "AT U", bbs_.korvanReply("<" + call + "> *AT U"));
      expectAnswer(*user, "to", bbs_.korvanReply("<" + call + "> *TO"));
      expectAnswer(*user, "B", kBackAtNode);
      EXPECT_FALSE(user->send("BYE", "Disconnected").empty());
    }
    trans_.expectQuietEnd();
    EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
  }

  const GuideListener listener_;
  AdapterBbs bbs_;
  TempDir bpq_;
  GuideSessions trans_;
  SessionService plain_;
  std::unique_ptr<LinbpqHost> host_;
};

// The same, the session started by the guide's inetd line.
class InetdUnderLinbpqTest : public AdaptersUnderLinbpqTest {
 protected:
  InetdUnderLinbpqTest() : AdaptersUnderLinbpqTest(GuideListener::kInetd) {}
};

TEST_F(AdaptersUnderLinbpqTest, TheApplicationAnswersWithKorvansReplyBytes) {
  usersGetKorvansReplyBytes();
}

TEST_F(InetdUnderLinbpqTest, TheApplicationAnswersWithKorvansReplyBytes) {
  usersGetKorvansReplyBytes();
}

// A WP.DAT made by hand may hold any byte. In TRANS mode LinBPQ passes
// 08h and 7Fh as they are and FFh as it is too, which its telnet user would
// take as a command: doubled by the session, it arrives as itself.
TEST_F(AdaptersUnderLinbpqTest, EraseBytesAndFfInAnAddressArriveAsThemselves) {
  testing::writeFile(
      bbs_.directory().file("WP.DAT"),
      testing::whitePagesFile(
          {{'U', 0, "Q1AAA", "Q\bX\x7F\xFFZ"}, {'U', 0, "Q1BBB", "Q3BBS"}}));
  const std::string reply = bbs_.korvanReply("<Q1ABC> *AT");
  ASSERT_NE(reply.find("Q\bX\x7F\xFFZ"), std::string::npos) << reply;
  std::unique_ptr<LinbpqUser> user =
      inApplication(LinbpqHost::kNodeUser, "KORVAN");
  ASSERT_NE(user, nullptr);
  expectAnswer(*user, "AT", reply);
  expectAnswer(*user, "B", kBackAtNode);
}

// LinBPQ's default mode: a line over 255 bytes comes in pieces, and a user
// who drops the connection is told of as "*** Disconnected from Stream N",
// which the session takes as the end.
TEST_F(AdaptersUnderLinbpqTest, InDefaultModeLongLinesAndTheUsersDropWork) {
  std::unique_ptr<LinbpqUser> user =
      inApplication(LinbpqHost::kNodeUser, "KPLAIN");
  ASSERT_NE(user, nullptr);
  expectAnswer(*user, "AT" + std::string(300, ' ') + "U",
               bbs_.korvanReply("<Q1ABC> *AT U"));
  user.reset();  // the user's connection dropped
  EXPECT_TRUE(plain_.sessionsEnd());
  EXPECT_EQ(plain_.standardError().find("korvan-session:"), std::string::npos)
      << plain_.standardError();
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

// BPQ turns each CR of a PG program's output into CR LF: the wrapper's --cr
// keeps the listing single-spaced.
TEST_F(AdaptersUnderLinbpqTest, PgKorvanWithWordsGivesTheListingsLines) {
  std::unique_ptr<LinbpqUser> user = atBbs();
  ASSERT_NE(user, nullptr);
  for (const char* words : {"AT U", "to", "at  g", "?"}) {
    SCOPED_TRACE(words);
    std::string answer = user->command(std::string("PG KORVAN ") + words);
    std::string request = words == std::string("at  g") ? "AT G"
                          : words == std::string("to")  ? "TO"
                          : words == std::string("?")   ? "AT ?"
                                                        : "AT U";
    EXPECT_EQ(answer, bbs_.korvanReply("<Q1GHI> *" + request) +
                          std::string(LinbpqUser::kBbsPrompt));
  }
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

// Each line of a conversation reaches LinBPQ's shell: it lasts while the
// user asks for listings, and a line that asks for nothing ends it.
TEST_F(AdaptersUnderLinbpqTest, PgKorvanAloneHoldsAConversationWhileItAsks) {
  const std::string prompt(LinbpqUser::kBbsPrompt);
  std::unique_ptr<LinbpqUser> user = atBbs();
  ASSERT_NE(user, nullptr);
  expectAnswer(*user, "PG KORVAN", kHintLine);
  expectAnswer(*user, "AT U", bbs_.korvanReply("<Q1GHI> *AT U"));
  expectAnswer(*user, "list", hintText(Conversation::kNo) + "\r\n" + prompt);
  expectAnswer(*user, "PG KORVAN", kHintLine);
  expectAnswer(*user, "B", prompt);
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

// What docs/bpq.md warns of: LinBPQ runs a PG program's command line, the
// user's words in it, by /bin/sh, so a user's | runs a command of the
// user's choosing as LinBPQ's user (pwd here, showing LinBPQ's directory),
// in a conversation too, and > writes a file (here with the reply to I, in
// the wrapper's CR line ends).
TEST_F(AdaptersUnderLinbpqTest, APgUsersWordsReachLinbpqsShell) {
  const std::string shown = host_->root().string() + "\n";
  std::unique_ptr<LinbpqUser> user = atBbs();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->command("PG KORVAN |pwd"),
            shown + std::string(LinbpqUser::kBbsPrompt));
  expectAnswer(*user, "PG KORVAN", kHintLine);
  EXPECT_EQ(user->command("x|pwd"),
            shown + std::string(LinbpqUser::kBbsPrompt));
  EXPECT_EQ(user->command("PG KORVAN I>w"),
            std::string(LinbpqUser::kBbsPrompt));
  EXPECT_EQ(testing::readFileIfThere(host_->root() / "w"),
            withLineEnds(bbs_.korvanReply("<Q1GHI> *AT I"), LineEnds::kCr));
}

// LinBPQ sends a PG program's standard error to the user with its output:
// the wrapper keeps korvan-pg's messages in a log beside LinBPQ's own, and
// the user is only told that the service is not available.
TEST_F(AdaptersUnderLinbpqTest, PgKorvansMessagesGoToTheLogNotTheUser) {
  host_->writePg("korvan", pgWrapper(bbs_.path() + "/missing"));
  std::unique_ptr<LinbpqUser> user = atBbs();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(
      user->command("PG KORVAN AT U"),
      std::string(kUnavailable) + "\r\n" + std::string(LinbpqUser::kBbsPrompt));
  std::string log =
      testing::readFileIfThere(host_->root() / "korvan-pg.log").value_or("");
  EXPECT_TRUE(testing::startsWithTimeStamp(log)) << log;
  EXPECT_EQ(testing::withoutTimeStamps(log).rfind(
                std::string("korvan-pg: ") +
                    std::string(LinbpqHost::kBbsUser.callSign) + ": ",
                0),
            0u)
      << log;
  EXPECT_NE(log.find("/missing"), std::string::npos) << log;
}

// A BBS directory root made, and korvan-pg run by LinBPQ as another user
// (here the guide's wrapper starts it as nobody): the user is told the
// service is not available, and korvan-pg.log names the file the run could
// not make, the user and the directory, which korvan --check --as names
// the chown for.
TEST_F(AdaptersUnderLinbpqTest, PgAsAnotherUserLogsTheFileAndTheUser) {
  if (!testing::runningAsRoot()) GTEST_SKIP() << "running as nobody needs root";
  if (!std::filesystem::exists("/usr/bin/setpriv"))
    GTEST_SKIP() << "no setpriv";
  std::filesystem::permissions(bbs_.path(), std::filesystem::perms(0755));
  std::string wrapper = pgWrapper(bbs_.path());
  const std::string program = builtProgram("korvan-pg");
  std::size_t at = wrapper.find("exec " + program);
  ASSERT_NE(at, std::string::npos) << wrapper;
  wrapper.insert(
      at + 5, "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ");
  host_->writePg("korvan", wrapper);
  std::unique_ptr<LinbpqUser> user = atBbs();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(
      user->command("PG KORVAN AT U"),
      std::string(kUnavailable) + "\r\n" + std::string(LinbpqUser::kBbsPrompt));
  std::string log =
      testing::readFileIfThere(host_->root() / "korvan-pg.log").value_or("");
  EXPECT_NE(log.find(": korvan left no reply for AT U: Execution Error # 75  "
                     "Path/File access error (it failed creating its reply "
                     "file as nobody (uid 65534), in " +
                     bbs_.path() + ")"),
            std::string::npos)
      << log;
}

// LinBPQ passes a PG program's output to a telnet user as it is, each CR
// made CR LF: an FFh sent alone would start a telnet command at the user's
// client. The guide's wrapper gives --double-ff, and it arrives as itself.
TEST_F(AdaptersUnderLinbpqTest, FfInAPgReplyArrivesAsItself) {
  testing::writeFile(bbs_.directory().file("WP.DAT"),
                     testing::whitePagesFile({{'U', 0, "Q1AAA", "Q\xFFZ"},
                                              {'U', 0, "Q1BBB", "Q3BBS"}}));
  const std::string reply = bbs_.korvanReply("<Q1GHI> *AT");
  ASSERT_NE(reply.find("Q\xFFZ"), std::string::npos) << reply;
  std::unique_ptr<LinbpqUser> user = atBbs();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->command("PG KORVAN AT"),
            reply + std::string(LinbpqUser::kBbsPrompt));
}

// What docs/bpq.md says of LinBPQ's copy of the words after "PG KORVAN ":
// up to 8 bytes arrive whole; 9 lose their last 9 bytes and arrive as no
// words at all, which get the hint and a conversation.
TEST_F(AdaptersUnderLinbpqTest,
       TheWordsAfterPgKorvanArriveWholeUpToEightBytes) {
  const std::string prompt(LinbpqUser::kBbsPrompt);
  std::unique_ptr<LinbpqUser> user = atBbs();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->command("PG KORVAN WP TO U"),
            bbs_.korvanReply("<Q1GHI> *TO U") + prompt);
  expectAnswer(*user, "PG KORVAN WP  TO  U", kHintLine);
  expectAnswer(*user, "B", prompt);
}

}  // namespace
}  // namespace korvan
