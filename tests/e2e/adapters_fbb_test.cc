// korvan-mail and korvan-pg under Debian's real FBB (xfbbd, headless), set
// up with the lines docs/fbb.md gives the sysop (its blocks fbb-server,
// fbb-environment and fbb-pg, the test's places put in): a private message
// to KORVAN is answered with a message FBB stores, whose body is korvan's
// reply file byte for byte, and a telnet user typing PG KORVAN AT U
// receives the listing's lines. Skipped where fbb is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "adapters/answerer.h"
#include "adapters/fbb_mail.h"
#include "adapters/request_words.h"
#include "e2e/adapter_bbs.h"
#include "e2e/running_callbook.h"
#include "support/fbb_host.h"
#include "support/guide_blocks.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::AdapterBbs;
using testing::builtProgram;
using testing::FbbHost;
using testing::FbbMessage;
using testing::FbbOptions;
using testing::FbbUser;
using testing::TempDir;
using testing::writeFile;

constexpr std::string_view kHintEnd = "B to leave";

class AdaptersUnderFbbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FbbHost::installed()) {
      GTEST_SKIP() << "Debian's fbb is not installed (" << FbbHost::kProgram
                   << ")";
    }
  }

  // FBB with korvan-mail as its server KORVAN and korvan-pg as its PG
  // program korvan, as the guide links and declares them, and xfbbd started
  // with the guide's environment.
  void startHost(const std::string& importFileName = "mail.in") {
    const testing::Places places = {{"/var/lib/korvan/bbs", bbs_.path()}};
    std::vector<std::string> links;
    FbbOptions options;
    for (const std::string& line : testing::guideLinesWithout(
             testing::guideBlock("fbb", "fbb-server"), "#")) {
      if (line.rfind("ln ", 0) == 0) {
        links.push_back(line);
      } else {
        options.configuration.push_back(line);
      }
    }
    links.push_back(testing::guideLine("fbb", "fbb-pg"));
    options.environment = bbs_.directory().environment;
    for (const std::string& word : testing::wordsOf(testing::withPlaces(
             testing::guideLine("fbb", "fbb-environment"), places))) {
      std::size_t equals = word.find('=');
      if (equals == std::string::npos) break;  // the command
      options.environment[word.substr(0, equals)] = word.substr(equals + 1);
    }
    options.importFileName = importFileName;
    host_ = std::make_unique<FbbHost>(fbb_.path() / "fbb", options);
    for (const std::string& link : links) linkAsTheGuideDoes(link);
    ASSERT_TRUE(host_->start()) << host_->initialisationLog() << host_->log();
  }

  // "ln -s /usr/bin/PROGRAM FBB'S-DIRECTORY/NAME", with FBB's server or PG
  // directory the test's tree's and the program the built one.
  void linkAsTheGuideDoes(const std::string& line) {
    std::vector<std::string> words = testing::wordsOf(line);
    ASSERT_EQ(words.size(), 4u) << line;
    ASSERT_EQ(words[0] + " " + words[1], "ln -s") << line;
    const std::string program =
        std::filesystem::path(words[2]).filename().string();
    const std::filesystem::path link(words[3]);
    const std::string directory = link.parent_path().filename().string();
    if (directory == "server") {
      host_->linkServer(link.filename().string(), builtProgram(program));
    } else {
      ASSERT_EQ(directory, "pg") << line;
      host_->linkPg(link.filename().string(), builtProgram(program));
    }
  }

  AdapterBbs bbs_;
  TempDir fbb_;
  std::unique_ptr<FbbHost> host_;
};

TEST_F(AdaptersUnderFbbTest, APrivateMessageToKorvanIsAnsweredWithTheListing) {
  startHost();
  ASSERT_TRUE(host_->queueMail("SP KORVAN < Q1ABC\nAT U\nplease\n/EX\n"));
  ASSERT_TRUE(host_->importNow()) << host_->log();

  std::vector<FbbMessage> replies = host_->waitForMessagesTo("Q1ABC");
  ASSERT_EQ(replies.size(), 1u) << host_->log();
  EXPECT_EQ(replies[0].type, 'P');
  EXPECT_EQ(replies[0].from, "KORVAN");
  EXPECT_EQ(replies[0].title, "Korvan: AT U");
  EXPECT_EQ(replies[0].body, bbs_.korvanReply("<Q1ABC> *AT U"));
  // Exit 0 killed the request; nothing went wrong on FBB's side.
  EXPECT_TRUE(host_->messagesTo("KORVAN").empty());
  EXPECT_EQ(host_->log().find("SERVER ERROR"), std::string::npos)
      << host_->log();
  EXPECT_EQ(host_->log().find("korvan-mail:"), std::string::npos)
      << host_->log();
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

// FBB locks a renamed import file by its own name (other.lck); a mail.lck
// beside it is no lock of FBB's, and korvan-mail does not wait for it.
TEST_F(AdaptersUnderFbbTest, ARenamedImportFileIsAnsweredUnderItsOwnLock) {
  startHost("other.in");
  const std::filesystem::path strayLock =
      host_->importFile().parent_path() / "mail.lck";
  testing::writeFile(strayLock.string(), "");
  ASSERT_TRUE(host_->queueMail("SP KORVAN < Q1ABC\nAT U\nplease\n/EX\n"));
  ASSERT_TRUE(host_->importNow()) << host_->log();

  std::vector<FbbMessage> replies = host_->waitForMessagesTo("Q1ABC");
  ASSERT_EQ(replies.size(), 1u) << host_->log();
  EXPECT_EQ(replies[0].body, bbs_.korvanReply("<Q1ABC> *AT U"));
  EXPECT_EQ(host_->log().find("korvan-mail:"), std::string::npos)
      << host_->log();
  EXPECT_FALSE(std::filesystem::exists(host_->importLock()));
  EXPECT_TRUE(std::filesystem::exists(strayLock));
}

// A hand-made record whose AT address begins with /EX starts a listing line
// with it: FBB stores that line as text, and the next request is answered
// as ever.
TEST_F(AdaptersUnderFbbTest, AListingLineBeginningWithExIsStoredAsText) {
  startHost();
  writeFile(fbb_.file("wp.txt"),
            "type=\\x00\ntype=U to=Q1EVL at=/EX.#23\n"
            "type=U to=Q1ABC at=Q1BBS\n");
  ASSERT_EQ(
      bbs_.directory()
          .run("korvan-wp", {"make", "-o", bbs_.directory().file("WP.DAT"),
                             fbb_.file("wp.txt")})
          .exitCode,
      0);
  std::string reply = bbs_.korvanReply("<Q1ABC> *AT");
  ASSERT_EQ(reply.rfind("/EX", 0), 0u) << reply;
  ASSERT_TRUE(host_->queueMail(
      "SP KORVAN < Q1ABC\nAT\n/EX\nSP KORVAN < Q1ABD\nTO\n/EX\n"));
  ASSERT_TRUE(host_->importNow()) << host_->log();

  std::vector<FbbMessage> first = host_->waitForMessagesTo("Q1ABC");
  std::vector<FbbMessage> second = host_->waitForMessagesTo("Q1ABD");
  ASSERT_EQ(first.size(), 1u) << host_->log();
  ASSERT_EQ(second.size(), 1u) << host_->log();
  EXPECT_EQ(first[0].body, " " + reply);
  EXPECT_EQ(second[0].body, bbs_.korvanReply("<Q1ABD> *TO"));
  EXPECT_NE(host_->log().find("korvan-mail: Q1ABC: the reply to AT holds 1 "
                              "line(s) FBB would not keep as text"),
            std::string::npos)
      << host_->log();
}

// Every form FBB 7.0.11 acts on in the text of a message it imports, in a
// reply korvan-mail queues: each arrives as text, in one message, and what
// follows it is never read as a message of its own. FBB reads its import
// file 79 bytes at a time, drops every CR and what follows a Ctrl-Z or a
// NUL in the piece, and tests the start of each piece for /EX (the end;
// the rest is read as FBB's commands) and /AB (the message dropped); an R:
// line first is taken for a forwarding header (its BID becomes the
// message's) and " go_7+" or " go_te" marks the message as binary data.
TEST_F(AdaptersUnderFbbTest, EveryFormFbbActsOnArrivesAsText) {
  // What follows the form: a message of its own should FBB end the reply
  // before it (to the case's call with an E after it).
  const std::string rest = " < KORVAN\r\ninjected\r\nmore\r\n";
  const std::string x79(79, 'x');
  std::string carets;  // 39 CRs as sent: 78 bytes
  for (int i = 0; i < 39; ++i) carets += "^M";
  struct Case {
    const char* name;
    std::string body;    // before the rest
    std::string stored;  // before the rest
  } cases[] = {
      {"/EX at a line's start", "/EX\r\n", " /EX\r\n"},
      {"a CR before /EX", "a\r/EX\r\n", "a^M/EX\r\n"},
      {"a CR inside /EX", "/\rEX\r\n", "/^MEX\r\n"},
      {"/abort", "line\r\n/abort\r\n", "line\r\n /abort\r\n"},
      {"/ABORTED", "/ABORTED\r\n", " /ABORTED\r\n"},
      {"a Ctrl-Z inside a line",
       "a\x1A"
       "b\r\n",
       "a^Zb\r\n"},
      {"a NUL", "a" + std::string(1, '\0') + "/EX\r\nb\r\n", "a^@/EX\r\nb\r\n"},
      {"/EX 79 bytes into a line", x79 + "/EX\r\n", x79 + " /EX\r\n"},
      {"/AB 158 bytes into a line", x79 + x79 + "/AB\r\n",
       x79 + x79 + " /AB\r\n"},
      {"/EX first and 79 bytes on", "/EX" + x79.substr(4) + "/EX\r\n",
       " /EX" + x79.substr(4) + " /EX\r\n"},
      {"CRs before /EX", std::string(39, '\r') + "x/EX\r\n",
       carets + "x /EX\r\n"},
      {"an R: line first", "R:261224/1005Z 1@Q9BBS $:Q9BID\r\n",
       " R:261224/1005Z 1@Q9BBS $:Q9BID\r\n"},
      {"binary data's mark", " go_7+ 1 of 1\r\n", "  go_7+ 1 of 1\r\n"},
      {"lines of 78 and 79 bytes", x79.substr(1) + "\r\n" + x79 + "\r\n",
       x79.substr(1) + "\r\n" + x79 + "\r\n"},
      // FBB tests /AC at a piece's start too, for an acknowledgement of a
      // message without a route; it sends none for what it imports.
      {"lines FBB keeps", "say /EX\r\n/ack\r\n/A\r\n R:\r\nR:\r\n",
       "say /EX\r\n/ack\r\n/A\r\n R:\r\nR:\r\n"},
  };
  startHost();
  std::size_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string call = std::string("Q1C") + char('A' + number++);
    const std::string follows = "SP " + call + "E" + rest;
    ASSERT_TRUE(host_->queueMail(
        replyMessage(call, "Korvan: AT", c.body + follows) +
        replyMessage("Q1END", "Korvan: AT", "case " + call + "\r\n")));
    ASSERT_TRUE(host_->importNow()) << host_->log();
    ASSERT_EQ(host_->waitForMessagesTo("Q1END", number).size(), number)
        << host_->log();
    EXPECT_TRUE(host_->messagesTo(call + "E").empty());
    std::vector<FbbMessage> stored = host_->messagesTo(call);
    EXPECT_EQ(stored.size(), 1u);
    if (stored.size() != 1) continue;
    EXPECT_EQ(stored[0].body, c.stored + follows);
    EXPECT_EQ(stored[0].title, "Korvan: AT");
    EXPECT_FALSE(stored[0].data);
    EXPECT_NE(stored[0].bid, "Q9BID");
  }
  // Nothing else came of them: no acknowledgement, no message of FBB's.
  for (const FbbMessage& message : host_->messages()) {
    EXPECT_TRUE(message.to == "Q1END" || message.to == FbbHost::kImportServer ||
                (message.to.rfind("Q1C", 0) == 0 && message.to.size() == 4))
        << message.from << " to " << message.to << ": " << message.title;
  }
}

// A callbook name begins the listing's summary line: one FBB would act on
// there arrives as text, the rest of the reply with it.
TEST_F(AdaptersUnderFbbTest, ACallbookNameFbbWouldActOnArrivesAsText) {
  writeFile(bbs_.directory().file("callbook.txt"),
            "Q1ABC /EX Smith\nQ1ABD /ABORTED\n");
  testing::RunningCallbook callbook(bbs_.directory(), "&HB1");
  ASSERT_TRUE(callbook.serving()) << callbook.standardError();
  // korvan-mail's runs ask it as korvan's do, from the BBS directory.
  bbs_.directory().environment["SAMAPI"] = "&HB1";
  bbs_.directory().environment["XDG_RUNTIME_DIR"] = bbs_.path();
  ASSERT_TRUE(
      testing::korvanGetsTheName(bbs_.directory(), "Q1ABC", "/ex smith"))
      << callbook.standardError();
  startHost();
  ASSERT_TRUE(host_->queueMail(
      "SP KORVAN < Q1ABC\nAT\n/EX\nSP KORVAN < Q1ABD\nAT\n/EX\n"));
  ASSERT_TRUE(host_->importNow()) << host_->log();

  const std::pair<std::string, std::string> users[] = {{"Q1ABC", "/ex smith"},
                                                       {"Q1ABD", "/aborted"}};
  for (const auto& [call, name] : users) {
    SCOPED_TRACE(call);
    std::vector<FbbMessage> replies = host_->waitForMessagesTo(call);
    ASSERT_EQ(replies.size(), 1u) << host_->log();
    std::string reply = bbs_.korvanReply("<" + call + "> *AT");
    std::size_t summary = reply.find("\r\n" + name + ", Korvan Found");
    ASSERT_NE(summary, std::string::npos) << reply;
    EXPECT_EQ(replies[0].body, reply.insert(summary + 2, " "));
  }
  // Nothing more came of the summary lines than the two replies.
  std::vector<FbbMessage> all = host_->messages();
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const FbbMessage& message) {
                            return message.to != "KORVAN" &&
                                   message.to != FbbHost::kImportServer;
                          }),
            2);
}

// korvan's run fails: the sender gets a message saying so, a PG user the
// line and FBB's prompt, and FBB's log (the sysop's) has korvan's words.
TEST_F(AdaptersUnderFbbTest, WhenKorvanCannotAnswerUsersAreTold) {
  startHost();
  std::filesystem::remove(bbs_.directory().file("KORVAN.CFG"));
  ASSERT_TRUE(host_->queueMail("SP KORVAN < Q1ABC\nAT U\n/EX\n"));
  ASSERT_TRUE(host_->importNow()) << host_->log();
  std::vector<FbbMessage> replies = host_->waitForMessagesTo("Q1ABC");
  ASSERT_EQ(replies.size(), 1u) << host_->log();
  EXPECT_EQ(replies[0].title, "Korvan: AT U");
  EXPECT_EQ(replies[0].body, std::string(kUnavailable) + "\r\n");
  EXPECT_NE(host_->log().find("Bad or missing setup file"), std::string::npos)
      << host_->log();
  EXPECT_NE(host_->log().find("korvan --check"), std::string::npos);

  std::unique_ptr<FbbUser> user = host_->login("Q1ABC");
  ASSERT_NE(user, nullptr) << host_->log();
  std::string answer = user->command("PG KORVAN AT U");
  EXPECT_NE(answer.find(std::string(kUnavailable)), std::string::npos)
      << answer;
  answer = user->command("PG KORVAN WP TO");
  EXPECT_NE(answer.find(std::string(kUnavailable)), std::string::npos)
      << answer;
  user->bye();
}

TEST_F(AdaptersUnderFbbTest, ATelnetUserTypingPgKorvanGetsTheListingsLines) {
  startHost();
  std::unique_ptr<FbbUser> user = host_->login("Q1ABC");
  ASSERT_NE(user, nullptr) << host_->log();
  std::string answer = user->command("PG KORVAN AT U");
  EXPECT_NE(answer.find(bbs_.korvanReply("<Q1ABC> *AT U")), std::string::npos)
      << answer;

  // A conversation: the hint, then the user's next line at level 1.
  answer = user->send("PG KORVAN", "B to leave\r\n");
  EXPECT_NE(answer.find(kHintEnd), std::string::npos) << answer;
  answer = user->send("to", "addresses as listed");
  EXPECT_NE(answer.find("Q1ABC, Korvan Found  4  current TO addresses"),
            std::string::npos)
      << answer;
  // A line that asks for nothing ends it: FBB's prompt comes back.
  answer = user->command("list");
  EXPECT_NE(answer.find(hintText(Conversation::kNo) + "\r"), std::string::npos)
      << answer;
  EXPECT_EQ(answer.find(kHintEnd), std::string::npos) << answer;
  user->bye();
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

// What docs/fbb.md warns of: FBB hands a PG program's command line, the
// user's words in it, to a shell, so a user's | or > runs what the user
// chooses as xfbbd's user. At level 0 pwd shows FBB's PG directory; in a
// conversation the shell makes the user's file (its name ending in the CR
// FBB leaves on the line), and FBB's own redirection after the user's words
// takes korvan-pg's output, so the file stays empty and the user still
// reads the hint.
TEST_F(AdaptersUnderFbbTest, APgUsersWordsReachFbbsShell) {
  startHost();
  std::unique_ptr<FbbUser> user = host_->login("Q1ABC");
  ASSERT_NE(user, nullptr) << host_->log();
  std::string answer = user->command("PG KORVAN |pwd");
  EXPECT_NE(answer.find("\r\n" + host_->pgDirectory().string() + "\r\n"),
            std::string::npos)
      << answer;
  user->send("PG KORVAN", "B to leave\r\n");
  answer = user->command("x>written");
  EXPECT_NE(answer.find(hintText(Conversation::kNo) + "\r\n"),
            std::string::npos)
      << answer;
  EXPECT_EQ(testing::readFileIfThere(host_->pgDirectory() / "written\r"), "");
  user->bye();
}

// FBB doubles each FFh of a PG program's output for its telnet users: the
// reply's FFh, sent as it is (no --double-ff in the guide's link), arrives
// as itself.
TEST_F(AdaptersUnderFbbTest, FfInAPgReplyArrivesAsItself) {
  writeFile(bbs_.directory().file("WP.DAT"),
            testing::whitePagesFile(
                {{'U', 0, "Q1AAA", "Q\xFFZ"}, {'U', 0, "Q1BBB", "Q3BBS"}}));
  const std::string reply = bbs_.korvanReply("<Q1ABC> *AT");
  ASSERT_NE(reply.find("Q\xFFZ"), std::string::npos) << reply;
  startHost();
  std::unique_ptr<FbbUser> user = host_->login("Q1ABC");
  ASSERT_NE(user, nullptr) << host_->log();
  std::string answer = user->command("PG KORVAN AT");
  EXPECT_NE(answer.find(reply), std::string::npos) << answer;
  user->bye();
}

}  // namespace
}  // namespace korvan
