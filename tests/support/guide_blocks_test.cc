/*
 * Tests the block reader on small Markdown texts written to a temporary directory, then turns it
 * on the real guides in the docs directory. The first tests settle where a block ends and which
 * mistakes are refused. The later ones check that the listed blocks can be read and that lines
 * which must agree do so, by building the expected line from one block and comparing it with
 * another. No program named in a guide is run here.
 */
#include "support/guide_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "support/temp_dir.h"

namespace korvan::testing {
namespace {

class GuideBlocksTest : public ::testing::Test {
 protected:
  // Each call overwrites the same guide.md, so one test can try several texts; the fixed name is
  // also what the error messages are checked for.
  std::vector<std::string> blockOf(const std::string& markdown,
                                   std::string_view name) {
    writeFile(dir_.file("guide.md"), markdown);
    return markedBlock(dir_.file("guide.md"), name);
  }

  TempDir dir_;
};

TEST_F(GuideBlocksTest, TheIndentedBlockAfterTheMarkerIsTaken) {
  const std::string guide =
      "Text.\n"
      "\n"
      "<!-- guide: first -->\n"
      "\n"
      "    #!/bin/sh\n"
      "      exec prog \"$@\"\n"
      "\n"
      "    last\n"
      "Text after.\n"
      "\n"
      "1. **A step**, in a list:\n"
      "\n"
      "   <!-- guide: in-a-list -->\n"
      "\n"
      "       ln -s a b\n"
      "       # fbb.conf\n"
      "\n"
      "   More of the step.\n"
      "\n"
      "<!-- guide: last -->\n"
      "\n"
      "    the end\n";
  EXPECT_EQ(blockOf(guide, "first"),
            (std::vector<std::string>{"#!/bin/sh", "  exec prog \"$@\"", "",
                                      "last"}));
  EXPECT_EQ(blockOf(guide, "in-a-list"),
            (std::vector<std::string>{"ln -s a b", "# fbb.conf"}));
  EXPECT_EQ(blockOf(guide, "last"), (std::vector<std::string>{"the end"}));
}

TEST_F(GuideBlocksTest, AMissingTwiceMarkedOrEmptyBlockIsRefusedByName) {
  // One text for each refusal in the search: no marker, two markers, text that is not indented,
  // and a marker with nothing after it.
  const std::string cases[] = {
      "No marker here.\n",
      "<!-- guide: it -->\n\n    a\n\n<!-- guide: it -->\n\n    b\n",
      "<!-- guide: it -->\n\nNot indented.\n",
      "<!-- guide: it -->\n",
  };
  for (const std::string& guide : cases) {
    SCOPED_TRACE(guide);
    // Caught by hand because the message matters as well as the type: it must name the file and
    // the block.
    try {
      blockOf(guide, "it");
      ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& problem) {
      EXPECT_NE(std::string(problem.what()).find("guide.md, block it: "),
                std::string::npos)
          << problem.what();
    }
  }
}

TEST(GuideLinesTest, PlacesCommentsAndWords) {
  EXPECT_EQ(withPlaces("exec /usr/bin/korvan-pg --bbs /var/lib/korvan/bbs",
                       {{"/usr/bin/", "/b/"}, {"/var/lib/korvan/bbs", "/t"}}),
            "exec /b/korvan-pg --bbs /t");
  // The replacement contains the text it replaces, so this would never end if the search started
  // again inside it.
  EXPECT_EQ(withPlaces("8011 and 8011", {{"8011", "38011"}}),
            "38011 and 38011");
  EXPECT_EQ(
      guideLinesWithout({"; a comment", "CMDPORT=8011", "", "# x", "y"}, ";#"),
      (std::vector<std::string>{"CMDPORT=8011", "y"}));
  EXPECT_EQ(
      wordsOf(" korvan-session  --cr --bbs /t "),
      (std::vector<std::string>{"korvan-session", "--cr", "--bbs", "/t"}));
  EXPECT_THROW(wordsOf("exec \"$@\""), std::runtime_error);
}

// Every guide block the real-host tests take is there: a guide that loses
// one fails here, also where no host is installed.
TEST(GuideLinesTest, EveryBlockTheHostTestsTakeIsInItsGuide) {
  const std::pair<const char*, const char*> blocks[] = {
      {"bpq", "bpq-application"},
      {"bpq", "bpq-listen"},
      {"bpq", "bpq-crontab"},
      {"bpq", "bpq-inetd"},
      {"bpq", "bpq-pg-wrapper"},
      {"bpq", "bpq-pglist"},
      {"fbb", "fbb-server"},
      {"fbb", "fbb-environment"},
      {"bpq", "bpq-import"},
      {"bpq", "bpq-import-crontab"},
      {"fbb", "fbb-pg"},
      {"jnos", "jnos-tun"},
      {"jnos", "jnos-autoexec"},
      {"jnos", "jnos-listen"},
      {"jnos", "jnos-import"},
      {"jnos", "jnos-crontab"},
      {"jnos", "jnos-import-crontab"},
      {"jnos", "jnos-inetd"},
      {"bpq", "bpq-bbs-directory"},
      {"fbb", "fbb-bbs-directory"},
      {"jnos", "jnos-bbs-directory"},
  };
  for (const auto& [guide, name] : blocks) {
    SCOPED_TRACE(name);
    // Both checks are of the EXPECT kind, so one missing block does not hide the others; the trace
    // names the block that failed.
    EXPECT_NO_THROW(EXPECT_FALSE(guideBlock(guide, name).empty()));
  }
}

// Lines of a guide that say the same thing twice say it alike: the crontab
// starts the --listen line the tests run, and imports as the line run by
// hand does.
TEST(GuideLinesTest, TheBpqGuidesCrontabRunsItsOwnLines) {
  // rfind(text, 0) can match only at position 0, so a result of 0 means "starts with". What
  // follows "2>>" in the crontab line is left open.
  EXPECT_EQ(
      guideLine("bpq", "bpq-crontab")
          .rfind("@reboot /usr/bin/" + guideLine("bpq", "bpq-listen") + " 2>>",
                 0),
      0u);
  const std::string byHand = "runuser -u bbs -- korvan-wp ";
  const std::string import = guideLine("bpq", "bpq-import");
  // An ASSERT, since the substr() below is meaningful only once this prefix is known to be there.
  ASSERT_EQ(import.rfind(byHand, 0), 0u) << import;
  EXPECT_EQ(guideLine("bpq", "bpq-import-crontab"),
            "*/10 * * * * /usr/bin/korvan-wp " + import.substr(byHand.size()));
}

// The JNOS guide's crontab makes the tun device with the guide's commands
// and starts the --listen line the tests run, as bbs; its inetd line gives
// the session the same options, --log for the standard error inetd drops;
// its alias reaches the address the session listens on; the import's
// crontab imports as the line run by hand does.
TEST(GuideLinesTest, TheJnosGuidesLinesSayTheSameThingAlike) {
  const std::string listen = guideLine("jnos", "jnos-listen");
  std::string atBoot = "@reboot ";
  // Every line of the block goes in as it stands, joined by "&&", so in the crontab a failing
  // command keeps the listener from starting.
  for (const std::string& line : guideBlock("jnos", "jnos-tun")) {
    atBoot += line + " && ";
  }
  atBoot += "runuser -u bbs -- /usr/bin/" + listen + " 2>>";
  EXPECT_EQ(guideLine("jnos", "jnos-crontab").rfind(atBoot, 0), 0u)
      << guideLine("jnos", "jnos-crontab");

  std::vector<std::string> listenWords = wordsOf(listen);
  // Six words at least: the program, --listen and its address, --per-address and its value, then
  // one or more options for the session. The indexes and begin() + 5 below rely on this.
  ASSERT_GT(listenWords.size(), 5u);
  ASSERT_EQ(listenWords[1], "--listen");
  ASSERT_EQ(listenWords[3], "--per-address");
  std::vector<std::string> sessionWords = {"korvan-session"};
  sessionWords.insert(sessionWords.end(), listenWords.begin() + 5,
                      listenWords.end());
  std::vector<std::string> inetd = wordsOf(guideLine("jnos", "jnos-inetd"));
  // In an inetd line, word 4 is the user, word 5 the program's path and word 6 on its arguments,
  // starting with the program's own name. That is why sessionWords starts with "korvan-session"
  // too.
  ASSERT_GT(inetd.size(), 8u);
  EXPECT_EQ(inetd[0], listenWords[2]);
  EXPECT_EQ(inetd[4], "bbs");
  EXPECT_EQ(inetd[5], "/usr/bin/korvan-session");
  std::vector<std::string> inetdSession(inetd.begin() + 6, inetd.end());
  auto log = std::find(inetdSession.begin(), inetdSession.end(), "--log");
  ASSERT_NE(log, inetdSession.end());
  // Takes out --log together with the value after it, the one difference allowed between the two
  // option lists; the rest must match in order.
  inetdSession.erase(log, log + 2);
  EXPECT_EQ(inetdSession, sessionWords);

  const std::vector<std::string> autoexec = guideBlock("jnos", "jnos-autoexec");
  std::string address = listenWords[2];
  address[address.find(':')] = ' ';
  EXPECT_NE(std::find(autoexec.begin(), autoexec.end(),
                      "mbox alias WP \"T " + address + "\""),
            autoexec.end());

  const std::string byHand = "runuser -u bbs -- korvan-wp ";
  const std::string import = guideLine("jnos", "jnos-import");
  ASSERT_EQ(import.rfind(byHand, 0), 0u) << import;
  EXPECT_EQ(guideLine("jnos", "jnos-import-crontab"),
            "*/10 * * * * /usr/bin/korvan-wp " + import.substr(byHand.size()));
}

}  // namespace
}  // namespace korvan::testing
