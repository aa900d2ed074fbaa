/*
 * Checks the two replies with set wording, the What reply and the information reply. Each is
 * written through a Run whose values name the reply file, then read back from disk. The
 * information reply is tested in two steps: its lines as built from the values, then the file made
 * from those lines.
 */
#include "driver/fixed_replies.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(FixedRepliesTest, WhatReplyIsTwoLinesWhateverTheFileHeld) {
  TempDir dir;
  // The old content is far longer than the reply, so a file that was overwritten without being cut
  // to zero length would show leftover x's in the comparison.
  writeFile(dir.file("U7.OUT"), std::string(5000, 'x'));
  HostPlatform host;
  korvan::Run run(host.platform());
  run.values.replyFileName = "U7.OUT";
  run.files.open(1, "OTHER.TXT", FileMode::kOutput);  // number 1 in use
  writeWhatReply(run);
  // The reply's file must be closed by the function itself; otherwise the read that follows could
  // miss text still held in a buffer.
  EXPECT_FALSE(run.files.isOpen(2));
  EXPECT_EQ(readFile(dir.file("U7.OUT")), "*** What ?\r\nWP ? for help\r\n");
}

TEST(FixedRepliesTest, InformationReplyHasItsFixedLinesInPlace) {
  RunValues values;
  values.callSign = "John";
  values.signatureLine = "SIG";
  std::vector<Text> lines = informationReplyLines(values);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0],
            "Your sysop  has provided this Real Time address listing server "
            "for your");
  EXPECT_EQ(lines[1], "enjoyment and use, John");
  EXPECT_EQ(lines[2],
            "Please direct any suggestions to him or her in a message to SP "
            "SYSOP ");
  EXPECT_EQ(lines[3], "Or contact:");
  EXPECT_EQ(lines[7], "Provided at no cost to the Amateur Radio Community");
  // Lines 9 and 10 name the systems and the kinds of host the service
  // serves, in the project's own words: no other program is named.
  EXPECT_NE(lines[8].find("Linux and Windows"), Text::npos);
  for (std::string_view way : {"mail", "PG", "node applications"}) {
    EXPECT_NE(lines[9].find(way), Text::npos) << way;
  }
  for (std::string_view product : {"FBB", "LinBPQ", "BPQ32", "JNOS"}) {
    EXPECT_EQ(lines[9].find(product), Text::npos) << product;
  }
  EXPECT_EQ(lines[10], "For operating instructions use the command WP ?");
  EXPECT_EQ(lines[11], "SIG");

  // An empty call sign leaves the line with its comma and blank. A sysop note adds one line
  // directly before the signature, so 12 lines become 13 and SIG moves from index 11 to 12. The
  // note's trailing blanks are kept.
  values.callSign = "";
  values.sysopNote = "Note  ";
  lines = informationReplyLines(values);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[1], "enjoyment and use, ");
  EXPECT_EQ(lines[11], "Note  ");
  EXPECT_EQ(lines[12], "SIG");
}

TEST(FixedRepliesTest, InformationReplyIsWrittenAsFileTwoAndClosesAll) {
  TempDir dir;
  HostPlatform host;
  korvan::Run run(host.platform());
  run.values.replyFileName = "U7.OUT";
  run.values.signatureLine = "SIG";
  // Number 1 is taken so that the reply must use another number, and to show that the close at the
  // end covers files the reply did not open.
  run.files.open(1, "KEPT.TXT", FileMode::kOutput);
  writeInformationReply(run);
  EXPECT_FALSE(run.files.isOpen(1));
  std::string reply = readFile(dir.file("U7.OUT"));
  std::string expected;
  // The expected text comes from the same line builder, so this test fixes the line ends and the
  // order, while the wording rests on the test above.
  for (const Text& line : informationReplyLines(run.values)) {
    expected += line + "\r\n";
  }
  EXPECT_EQ(reply, expected);
}

}  // namespace
}  // namespace korvan
