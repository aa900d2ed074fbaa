/*
 * Checks how one mail to the service is answered: the server file is read for its sender and first
 * request, the answerer is asked in the BBS directory, and the reply is posted to the mail drop.
 * The host, answerer and drop are doubles, so files, directory and posted messages are looked at
 * in memory. The rule running through the tests is that the server file is removed once the sender
 * has been sent something, even a notice of trouble, and kept when nothing could be posted.
 */
#include "adapters/mail_server.h"

#include <gtest/gtest.h>

#include <sstream>

#include "adapters/adapter_doubles.h"
#include "adapters/fbb_mail.h"
#include "support/log_lines.h"

namespace korvan {
namespace {

using testing::FakeAdapterHost;
using testing::KeptMailDrop;
using testing::ScriptedAnswerer;
using testing::withoutTimeStamps;

constexpr const char* kServerFile = "/fbb/data/l_serv01.in";

// Each test gets fresh doubles. The tests that loop over cases make their own inside the loop
// instead, so that one row's posts and log lines do not count in the next.
class MailServerTest : public ::testing::Test {
 protected:
  // Puts the text where the fake host will find it and answers it with /bbs as the directory to
  // enter. The doubles keep what happened for the test to look at.
  int serve(const Text& file) {
    host_.files[kServerFile] = file;
    return answerServerFile(kServerFile, "/bbs",
                            {host_, answerer_, drop_, errors_});
  }

  FakeAdapterHost host_;
  ScriptedAnswerer answerer_;
  KeptMailDrop drop_;
  std::ostringstream errors_;
};

TEST_F(MailServerTest, ARequestIsAnsweredInTheBbsDirectoryAndTheFileRemoved) {
  EXPECT_EQ(serve("SP KORVAN < Q1ABC\nat u\n\r\n/EX\n"), kMailAnswered);
  EXPECT_EQ(host_.directory, "/bbs");
  ASSERT_EQ(drop_.posted.size(), 1u);
  // The request was written "at u", but the title and the reply carry it in capitals.
  EXPECT_EQ(drop_.posted[0],
            replyMessage("Q1ABC", "Korvan: AT U", "Q1ABC AT U\r\n"));
  EXPECT_FALSE(host_.files.count(kServerFile));
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(MailServerTest, AMessageAskingForNothingGetsTheHint) {
  EXPECT_EQ(serve("SP KORVAN < Q1ABC\nhello\nhow are you\r\n\r\n/EX\n"),
            kMailAnswered);
  // No line of the text is a request, so the hint is posted without troubling the answerer.
  EXPECT_TRUE(answerer_.asked.empty());
  ASSERT_EQ(drop_.posted.size(), 1u);
  EXPECT_EQ(
      drop_.posted[0],
      replyMessage("Q1ABC", kHintTitle, hintText(Conversation::kNo) + "\r\n"));
  // The hint for a conversation tells how to leave it; a mail has nothing to leave.
  EXPECT_EQ(drop_.posted[0].find("leave"), std::string::npos);
}

TEST_F(MailServerTest, WhenKorvanCannotAnswerTheSenderIsToldAndTheSysop) {
  // Both rows end in trouble for the exit code and the log, yet the sender gets the same notice.
  // In the second row the fake host knows only /elsewhere, so entering /bbs fails.
  struct Case {
    const char* name;
    Text directory;  // the one that exists
    const char* told;
  } cases[] = {
      {"no reply", "/bbs", ScriptedAnswerer::kScriptedTrouble.data()},
      {"no BBS directory", "/elsewhere",
       "cannot enter /bbs; users are told the service is not available "
       "(korvan --check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapterHost host;
    host.files[kServerFile] = "SP KORVAN < Q1ABC\nwp at u\n/EX\n";
    host.existingDirectory = c.directory;
    ScriptedAnswerer answerer;
    answerer.noReply = true;
    KeptMailDrop drop;
    std::ostringstream errors;
    EXPECT_EQ(
        answerServerFile(kServerFile, "/bbs", {host, answerer, drop, errors}),
        kMailTrouble);
    ASSERT_EQ(drop.posted.size(), 1u);
    EXPECT_EQ(drop.posted[0], replyMessage("Q1ABC", "Korvan: AT U",
                                           Text(kUnavailable) + "\r\n"));
    // The notice has been posted, so keeping the file would have the same mail answered again.
    EXPECT_FALSE(host.files.count(kServerFile)) << "the sender is answered";
    EXPECT_NE(errors.str().find(c.told), std::string::npos) << errors.str();
  }
}

// A reply line FBB would take as the end of the message goes as text, and
// the log says so; every other line goes as korvan wrote it.
TEST_F(MailServerTest, LinesFbbWouldNotKeepAsTextAreSentSoThatItDoes) {
  // Two of the three lines need changing. The one starting with /EX gets a space in front, and the
  // byte 1Ah inside "note" becomes the two characters ^Z. The Q1BBS line goes unchanged, so the
  // log counts 2.
  answerer_.reply = "/EX.#23  1     \r\nQ1BBS  1     \r\nnote\x1A!\r\n";
  EXPECT_EQ(serve("SP KORVAN < Q1ABC\nAT\n/EX\n"), kMailAnswered);
  ASSERT_EQ(drop_.posted.size(), 1u);
  EXPECT_EQ(drop_.posted[0],
            "SP Q1ABC < KORVAN\r\nKorvan: AT\r\n /EX.#23  1     \r\n"
            "Q1BBS  1     \r\nnote^Z!\r\n/EX\r\n");
  EXPECT_NE(errors_.str().find("Q1ABC: the reply to AT holds 2 line(s) FBB "
                               "would not keep as text"),
            std::string::npos)
      << errors_.str();
}

// Only the lines up to the request are read: a huge message costs no more.
TEST_F(MailServerTest, TheServerFileIsReadOnlyUpToTheRequest) {
  // The request TO is on the fourth line, after a title that is no request and an empty line. The
  // 100000 line ends behind it would push the count of pieces far over the limit of 5 if they were
  // read.
  Text file =
      "SP KORVAN < Q1ABC\nlisting\n\r\nTO\r\n" + Text(100000, '\n') + "/EX\n";
  EXPECT_EQ(serve(file), kMailAnswered);
  EXPECT_LE(host_.piecesRead, 5u);
  ASSERT_EQ(answerer_.asked.size(), 1u);
  EXPECT_EQ(answerer_.asked[0].request, (Request{"TO", ""}));
}

TEST_F(MailServerTest, TroubleIsToldAndNothingHalfDone) {
  // Members with defaults let a row name only what differs, but told comes after directory, so a
  // row has to spell out everything before it.
  struct Case {
    const char* name;
    Text file;
    bool noReply = false;
    Text refusal;
    Text directory = "/bbs";
    const char* told;
    const char* reply = "";  // the answerer's, when not its own
  } cases[] = {
      {"no sender", "SP KORVAN\nAT\n/EX\n", false, "", "/bbs",
       "names no sender"},
      {"the import file refused", "SP KORVAN < Q1ABC\nAT\n/EX\n", false,
       "the lock file is still there", "/bbs", "the lock file is still there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapterHost host;
    host.files[kServerFile] = c.file;
    host.existingDirectory = c.directory;
    ScriptedAnswerer answerer;
    answerer.noReply = c.noReply;
    answerer.reply = c.reply;
    KeptMailDrop drop;
    drop.refusal = c.refusal;
    std::ostringstream errors;
    EXPECT_EQ(
        answerServerFile(kServerFile, "/bbs", {host, answerer, drop, errors}),
        kMailTrouble);
    EXPECT_TRUE(drop.posted.empty());
    // Nothing was posted, so the file is the only record of the mail and must not be lost.
    EXPECT_TRUE(host.files.count(kServerFile)) << "the file is kept";
    EXPECT_NE(errors.str().find(c.told), std::string::npos) << errors.str();
    // A result of 0 from rfind with start 0 means the text begins with the prefix. The time stamp
    // is taken off first, as it stands in front.
    EXPECT_EQ(withoutTimeStamps(errors.str()).rfind("korvan-mail: ", 0), 0u);
  }
}

// The path was never put into the fake host's files, so opening it fails before there is a sender
// to answer.
TEST_F(MailServerTest, AMissingServerFileIsTrouble) {
  std::ostringstream errors;
  EXPECT_EQ(
      answerServerFile("/nowhere", "/bbs", {host_, answerer_, drop_, errors}),
      kMailTrouble);
  EXPECT_NE(errors.str().find("cannot open /nowhere"), std::string::npos);
}

}  // namespace
}  // namespace korvan
