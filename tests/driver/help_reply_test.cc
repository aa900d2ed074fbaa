/*
 * Checks how the help reply is made from KORVAN.REP: its lines copied with CR LF ends, then the
 * signature, or a notice and the sysop note when the file cannot be used. The fixture holds one
 * Run, and its reply() writes, closes and reads back U7.OUT. The error tests call writeHelpReply
 * directly, because they must catch the RunError and then look at what the reply file already
 * holds.
 */
#include "driver/help_reply.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "common/run_error.h"
#include "platform/platform.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using namespace std::string_literals;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

class HelpReplyTest : public ::testing::Test {
 protected:
  // run_ is built from host_.platform(), so host_ must stay declared before run_: members are
  // initialized in the order of their declaration.
  HelpReplyTest() : run_(host_.platform()) {
    run_.values.replyFileName = "U7.OUT";
    run_.values.signatureLine = "SIG";
  }

  // The reply file after the help reply and the normal end's close.
  std::string reply() {
    writeHelpReply(run_);
    run_.files.closeAll();
    return readFile(dir_.file("U7.OUT"));
  }

  TempDir dir_;
  HostPlatform host_;
  korvan::Run run_;
};

// The rows show the reading rules. A CR ends a line with or without an LF, but an LF alone does
// not, so "A\nB\n" counts as one line and gets a single CR LF after it. Ctrl-Z ends the file
// wherever it stands, NUL bytes are dropped, and a last line without an end is completed.
TEST_F(HelpReplyTest, CopiesTheHelpFileLineByLine) {
  struct {
    const char* name;
    std::string help;
    std::string reply;
  } cases[] = {
      {"two CR LF lines", "A\r\nB\r\n", "A\r\nB\r\nSIG\r\n"},
      {"zero bytes", "", "SIG\r\n"},
      {"Ctrl-Z first",
       "\x1a"
       "A\r\n",
       "SIG\r\n"},
      {"last line without its end", "A\r\nB", "A\r\nB\r\nSIG\r\n"},
      {"lone CR", "A\rB\r\n", "A\r\nB\r\nSIG\r\n"},
      {"LF only", "A\nB\n", "A\nB\n\r\nSIG\r\n"},
      {"empty lines", "\r\n\r\n", "\r\n\r\nSIG\r\n"},
      {"text after a Ctrl-Z",
       "A\r\n\x1a"
       "B\r\n",
       "A\r\nSIG\r\n"},
      {"NUL bytes", "A\0B\0\r\n"s, "AB\r\nSIG\r\n"},
      {"1000-byte line", std::string(1000, 'x') + "\r\n",
       std::string(1000, 'x') + "\r\nSIG\r\n"},
  };
  run_.values.sysopNote = "Note is never written with a help file";
  for (const auto& c : cases) {
    writeFile(dir_.file("KORVAN.REP"), c.help);
    std::filesystem::remove(dir_.file("U7.OUT"));
    EXPECT_EQ(reply(), c.reply) << c.name;
  }
}

// The notice is followed by an empty line, then by the note if there is one, then by the
// signature. An empty note adds no line of its own.
TEST_F(HelpReplyTest, MissingHelpFileGivesTheNoticeWithOrWithoutANote) {
  EXPECT_EQ(reply(), std::string(kMissingHelpNotice) + "\r\n\r\nSIG\r\n");
  std::filesystem::remove(dir_.file("U7.OUT"));
  run_.values.sysopNote = "Sysop note";
  EXPECT_EQ(reply(),
            std::string(kMissingHelpNotice) + "\r\n\r\nSysop note\r\nSIG\r\n");
}

TEST_F(HelpReplyTest, HomeDirectoryIsPutDirectlyBeforeTheFileName) {
  std::filesystem::create_directory(dir_.file("bbs"));
  // The file is stored in lower case under bbs, while the run asks for BBS\KORVAN.REP. The test
  // therefore also relies on the platform matching names without regard to case and taking the
  // backslash as a separator.
  writeFile(dir_.file("bbs/korvan.rep"), "Help\r\n");
  run_.values.homeDirectory = "BBS\\";
  EXPECT_EQ(reply(), "Help\r\nSIG\r\n");
  std::filesystem::remove(dir_.file("U7.OUT"));
  // Without its separator the path names BBSKORVAN.REP: the notice.
  run_.values.homeDirectory = "BBS";
  EXPECT_EQ(reply(), std::string(kMissingHelpNotice) + "\r\n\r\nSIG\r\n");
}

// The help-file path is a text: a home directory that leaves no room for
// "KORVAN.REP" is error 14, raised once the reply file is open.
TEST_F(HelpReplyTest, HelpFilePathPastTheTextLimitIsError14) {
  // "KORVAN.REP" has 10 characters, so this path is exactly 32767 bytes long: allowed, but naming
  // no file, hence the notice. The one D added below makes it 32768.
  run_.values.homeDirectory = std::string(kTextLimit - 10, 'D');
  EXPECT_EQ(reply(), std::string(kMissingHelpNotice) + "\r\n\r\nSIG\r\n");
  std::filesystem::remove(dir_.file("U7.OUT"));
  run_.values.homeDirectory += "D";
  try {
    writeHelpReply(run_);
    FAIL() << "a help-file path of 32768 bytes was made";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), 14);
  }
  run_.files.closeAllQuietly();
  // The file exists but is empty, which shows that it was opened before the path was built and
  // that nothing was written before the error.
  EXPECT_EQ(readFile(dir_.file("U7.OUT")), "");
}

TEST_F(HelpReplyTest, HiddenOrDirectoryHelpFileCountsAsMissing) {
  std::filesystem::create_directory(dir_.file("KORVAN.REP"));
  EXPECT_EQ(reply(), std::string(kMissingHelpNotice) + "\r\n\r\nSIG\r\n");
}

// The help text is over 200,000 bytes, so that it takes more than one write. The first write
// succeeds and the fault strikes from the second on, which leaves a partial reply.
TEST_F(HelpReplyTest, FailedWriteLeavesTheLinesWrittenAndNoSignature) {
  std::string help;
  for (int i = 0; i < 20000; ++i)
    help += std::string("line ").append(std::to_string(i)) + "\r\n";
  writeFile(dir_.file("KORVAN.REP"), help);
  testing::FailCall<testing::kWriteCall> diskFull(/*fromUse=*/2,
                                                  testing::kDiskFullFault);
  try {
    writeHelpReply(run_);
    FAIL() << "a full disk went unnoticed";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), 61);
  }
  // The disk-full fault is still in force here, so the files are closed by the call meant not to
  // raise a further error.
  run_.files.closeAllQuietly();
  std::string written = readFile(dir_.file("U7.OUT"));
  EXPECT_FALSE(written.empty());
  // What was written must be an exact beginning of the help text. This comparison works because
  // the help lines already end in CR LF, as the reply's do.
  EXPECT_EQ(help.compare(0, written.size(), written), 0);
  EXPECT_EQ(written.find("SIG"), std::string::npos);
}

}  // namespace
}  // namespace korvan
