#include "adapters/mail_server.h"

#include <gtest/gtest.h>

#include <sstream>

#include "adapters/adapter_doubles.h"
#include "adapters/fbb_mail.h"

namespace korvan {
namespace {

using testing::FakeAdapterHost;
using testing::KeptMailDrop;
using testing::ScriptedAnswerer;

constexpr const char* kServerFile = "/fbb/data/l_serv01.in";

class MailServerTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(drop_.posted[0],
            replyMessage("Q1ABC", "Korvan: AT U", "Q1ABC AT U\r\n"));
  EXPECT_FALSE(host_.files.count(kServerFile));
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(MailServerTest, AMessageAskingForNothingGetsTheHint) {
  EXPECT_EQ(serve("SP KORVAN < Q1ABC\nhello\nhow are you\r\n\r\n/EX\n"),
            kMailAnswered);
  EXPECT_TRUE(answerer_.asked.empty());
  ASSERT_EQ(drop_.posted.size(), 1u);
  EXPECT_EQ(drop_.posted[0],
            replyMessage("Q1ABC", kHintTitle, Text(kHint) + "\r\n"));
}

TEST_F(MailServerTest, TroubleIsToldAndNothingHalfDone) {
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
      {"no reply file", "SP KORVAN < Q1ABC\nAT\n/EX\n", true, "", "/bbs",
       "korvan left no reply for Q1ABC's AT"},
      {"the import file refused", "SP KORVAN < Q1ABC\nAT\n/EX\n", false,
       "the lock file is still there", "/bbs", "the lock file is still there"},
      {"no BBS directory", "SP KORVAN < Q1ABC\nAT\n/EX\n", false, "",
       "/elsewhere", "cannot enter /bbs"},
      {"a reply FBB would end early", "SP KORVAN < Q1ABC\nAT\n/EX\n", false, "",
       "/bbs", "holds a line FBB would take as the end of the message",
       "Q1BBS  1     \r\n/EX    1     \r\nSP Q2ABC < Q1ABC\r\n"},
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
    EXPECT_TRUE(host.files.count(kServerFile)) << "the file is kept";
    EXPECT_NE(errors.str().find(c.told), std::string::npos) << errors.str();
    EXPECT_EQ(errors.str().rfind("korvan-mail: ", 0), 0u);
  }
}

TEST_F(MailServerTest, AMissingServerFileIsTrouble) {
  std::ostringstream errors;
  EXPECT_EQ(
      answerServerFile("/nowhere", "/bbs", {host_, answerer_, drop_, errors}),
      kMailTrouble);
  EXPECT_NE(errors.str().find("cannot open /nowhere"), std::string::npos);
}

}  // namespace
}  // namespace korvan
