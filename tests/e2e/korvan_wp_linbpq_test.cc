// The real host: LinBPQ's mail BBS writes its own WP.cfg from what a telnet
// user sets (NAME, HOMEBBS) and from a WP Update bulletin the user sends;
// korvan-wp import --from bpq turns that file into white pages, and korvan's
// listings of them hold what was fed in. Skipped where LinBPQ cannot be run
// (KORVAN_LINBPQ, see support/linbpq_host.h). The import is the one
// docs/bpq.md puts in the BBS user's crontab.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/guide_blocks.h"
#include "support/linbpq_host.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::LinbpqHost;
using testing::LinbpqUser;
using testing::ProgramResult;
using testing::Tallies;

constexpr auto kTypingPause = std::chrono::milliseconds(500);

std::string listing(const Tallies& tallies, const std::string& word,
                    const std::string& argument = "") {
  return testing::listingReply(tallies, "Q9ZZZ", word, argument);
}

// Today as a WP Update writes it (YYMMDD) and as korvan-wp takes it.
std::string today(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}

// The BBS user, new to the BBS, answers its name prompt; then at the prompt.
std::unique_ptr<LinbpqUser> newBbsUser(LinbpqHost& host) {
  std::unique_ptr<LinbpqUser> user = host.login(LinbpqHost::kBbsUser);
  if (!user) return nullptr;
  if (user->session()
          .readUntil("Please enter your Name", LinbpqUser::kTimeout)
          .empty() ||
      user->command("Gus").empty()) {
    return nullptr;
  }
  return user;
}

TEST(KorvanWpLinbpqTest, WhitePagesLinbpqWritesItselfAreListed) {
  if (auto reason = LinbpqHost::unavailable()) GTEST_SKIP() << *reason;
  BbsDirectory bbs;
  bbs.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
  LinbpqHost host(bbs.path() / "bpq");
  ASSERT_TRUE(host.start()) << host.log();
  std::unique_ptr<LinbpqUser> user = newBbsUser(host);
  ASSERT_NE(user, nullptr) << host.log();

  EXPECT_FALSE(user->command("NAME Grace").empty());
  EXPECT_NE(user->command("HOMEBBS Q1BPQ.#23.GBR.EU")
                .find("HomeBBS is Q1BPQ.#23.GBR.EU"),
            std::string::npos);
  const std::string date = today("%y%m%d");
  EXPECT_FALSE(user->send("SB WP @ WW", "Title").empty());
  EXPECT_FALSE(user->send("WP Update", "/ex").empty());
  const std::vector<std::string> body = {
      "R:" + date + "/0000Z 1235@Q9BBS.#23.GBR.EU",
      "On " + date + " Q1AAA/U @ Q2BBS.#23.GBR.EU zip 11111 Alice Alicetown",
      "On " + date + " Q1BBB/G @ Q3BBS.#23.GBR.EU zip ? Bob ?",
      "On " + date + " Q4BBS/I @ Q4BBS.#23.GBR.EU zip ? ? ?",
  };
  for (const std::string& line : body) {
    // Typed, a line at a time: of two lines of a message that LinBPQ takes
    // in one read, it may drop the second's first byte.
    std::this_thread::sleep_for(kTypingPause);
    EXPECT_TRUE(user->session().sendLine(line));
  }
  std::this_thread::sleep_for(kTypingPause);
  std::string stored = user->command("/EX");
  EXPECT_NE(stored.find("Message: "), std::string::npos)
      << stored << user->session().pending();
  ASSERT_TRUE(
      host.waitForWhitePages({"Q1GHI", "Q1AAA", "Q1BBB", "Q4BBS", "Q9BBS"}))
      << host.whitePages();
  // Besides the records: LinBPQ's empty control record R0.
  EXPECT_EQ(host.whitePages().rfind("R0 : \n{\n  c = \"\";", 0), 0u)
      << host.whitePages();

  // Read where LinBPQ keeps it, by the import line of the guide's crontab
  // (its places the test's), as cron would run it.
  std::vector<std::string> cronLine = testing::wordsOf(
      testing::withPlaces(testing::guideLine("bpq", "bpq-import-crontab"),
                          {{"/home/bbs/linbpq", host.root().string()},
                           {"/var/lib/korvan/bbs", bbs.path().string()}}));
  ASSERT_GT(cronLine.size(), 6u);
  ASSERT_EQ(cronLine[5], "/usr/bin/korvan-wp");
  ProgramResult import =
      bbs.run("korvan-wp",
              std::vector<std::string>(cronLine.begin() + 6, cronLine.end()));
  ASSERT_EQ(import.exitCode, 0) << import.standardError;
  EXPECT_EQ(import.standardError,
            "korvan-wp: import: read 5, kept 5 (0 stale), left out 0\n");

  auto ask = [&](const std::string& request) {
    EXPECT_EQ(bbs.korvan("@U7 <Q9ZZZ> " + request).exitCode, 0);
    return bbs.reply().value_or("(no reply)");
  };
  // The user's own entry (NAME, HOMEBBS), the bulletin's three and the BBS
  // of its R: line, an I entry of its own home: a BBS.
  EXPECT_EQ(ask("*AT"), listing({{"Q1BPQ", 1},
                                 {"Q2BBS", 1},
                                 {"Q3BBS", 1},
                                 {"Q4BBS", 1},
                                 {"Q9BBS", 1}},
                                "AT"));
  EXPECT_EQ(ask("*TO"), listing({{"Q1AAA", 1},
                                 {"Q1BBB", 1},
                                 {"Q1GHI", 1},
                                 {"Q4BBS", 1},
                                 {"Q9BBS", 1}},
                                "TO"));
  EXPECT_EQ(ask("*AT U"), listing({{"Q1BPQ", 1}, {"Q2BBS", 1}}, "AT", "U"));
  EXPECT_EQ(ask("*AT G"), listing({{"Q3BBS", 1}}, "AT", "G"));
  EXPECT_EQ(ask("*AT B"), listing({{"Q4BBS", 1}, {"Q9BBS", 1}}, "AT", "B"));
}

}  // namespace
}  // namespace korvan
