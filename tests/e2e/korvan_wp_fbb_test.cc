// The real host: Debian's FBB builds its own WP.SYS from a WP Update
// bulletin fed through its import file; korvan-wp import --from fbb turns
// that file into white pages (an entry whose home BBS is no BBS call left
// out and named), and korvan's listings of them hold what was
// fed in; find and a dry run read them as the sysop would. Skipped where
// fbb is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/fbb_host.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::FbbHost;
using testing::ProgramResult;
using testing::readFile;

using testing::Tallies;

std::string listing(const Tallies& tallies, const std::string& word,
                    const std::string& argument = "") {
  return testing::listingReply(tallies, "Q9ZZZ", word, argument);
}

std::string callsIn(const FbbHost& host) {
  std::string calls = "WP.SYS holds:";
  for (const auto& entry : host.whitePages()) {
    calls += " " + entry.callSign + "@" + entry.homeBbs;
  }
  return calls + "\n";
}

// How KORVAN.CFG names a file of the test's tree: by its absolute path, as
// a sysop names FBB's. Under qemu-user, whose -L prefix stands in for "/"
// when korvan lists it to match a name's letter case, the tree's top
// directory is not found there; there the name is relative to the BBS
// directory, which korvan resolves the same way.
std::string configuredName(const std::filesystem::path& file,
                           const BbsDirectory& bbs) {
  if (testing::targetEmulator().empty()) return file.string();
  return std::filesystem::relative(file, bbs.path()).string();
}

TEST(KorvanWpFbbTest, WhitePagesFbbBuiltFromABulletinAreListed) {
  if (!FbbHost::installed()) {
    GTEST_SKIP() << "Debian's fbb is not installed (" << FbbHost::kProgram
                 << ")";
  }
  BbsDirectory bbs;
  bbs.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
  FbbHost host(bbs.path() / "fbb");
  ASSERT_TRUE(host.start()) << host.initialisationLog() << host.log();
  // Calls that end in a letter: FBB keeps no record for one ending in a
  // digit, nor (as tried) for one whose home BBS begins with a call of 14
  // characters.
  ASSERT_TRUE(host.queueMail(
      "SB WP @ WW < Q8BBS\n"
      "WP Update\n"
      "R:231224/1005Z 1235@Q9BBS.#23.GBR.EU\n"
      "On 231224 Q1AAA/U @ Q2BBS.#23.GBR.EU zip 11111 Alice Alicetown\n"
      "On 231223 Q1BBB/U @ Q2BBS.#23.GBR.EU zip ? Bob ?\n"
      "On 231222 Q1CCC/G @ q2bbs.#23.gbr.eu zip ? Carol ?\n"
      "On 231221 Q1DDD/U @ Q3BBS.#23.GBR.EU zip ? Dave ?\n"
      "On 231224 Q4BBS/I @ Q4BBS.#23.GBR.EU zip ? ? ?\n"
      "On 231224 W1ABC/I @ W1XYZ.#ENE.MA.USA.NOAM zip ? ? ?\n"
      "On 231224 Q1EVL/U @ /EX.#23.GBR.EU zip 1 Eve Evil\n"
      "On 230601 Q1OLD/U @ Q5BBS.#23.GBR.EU zip ? Olga ?\n"
      "/EX\n"));
  ASSERT_TRUE(host.importNow()) << host.log();
  ASSERT_TRUE(
      host.waitForWhitePages({"Q1AAA", "Q1BBB", "Q1CCC", "Q1DDD", "Q4BBS",
                              "W1ABC", "Q1EVL", "Q1OLD", "Q9BBS"}))
      << callsIn(host) << host.log();

  // Read where FBB keeps it, as a path unit's service would.
  ProgramResult import =
      bbs.run("korvan-wp",
              {"import", "--from", "fbb", "--as-of", "2024-01-10", "--days",
               "90", "-o", "WP.DAT", host.whitePagesFile().string()});
  ASSERT_EQ(import.exitCode, 0) << import.standardError;
  // FBB keeps the home BBS "/EX.#23.GBR.EU" as it came; the import leaves
  // that entry out and names it. FBB's changed byte is I for the BBS of the
  // R: line and U for the user who logged in, but 0 for every entry taken
  // from the bulletin's lines, so those count as users (W1ABC too).
  std::size_t records = host.whitePages().size() - 1;
  EXPECT_EQ(import.standardError,
            "korvan-wp: " + host.whitePagesFile().string() +
                ": Q1EVL left out: the first element of its home BBS is no "
                "BBS call (letters and digits)\nkorvan-wp: import: read " +
                std::to_string(records + 1) + ", kept " +
                std::to_string(records) +
                " (1 stale), left out 1: 1 with a home BBS of other than "
                "letters and digits\n");
  EXPECT_EQ(readFile(bbs.path() / "WP.DAT").find("/EX"), std::string::npos);

  // Besides what was fed in: the BBS of the R: line, and the user through
  // whom the test host makes FBB import (home: this BBS, seen today).
  const std::string kick(FbbHost::kImportCall);
  auto ask = [&](const std::string& request) {
    EXPECT_EQ(bbs.korvan("@U7 <Q9ZZZ> " + request).exitCode, 0);
    return bbs.reply().value_or("(no reply)");
  };
  EXPECT_EQ(ask("*AT"), listing({{"MYBBS", 1},
                                 {"Q2BBS", 3},
                                 {"Q3BBS", 1},
                                 {"Q4BBS", 1},
                                 {"Q9BBS", 1},
                                 {"W1XYZ", 1}},
                                "AT"));
  EXPECT_EQ(ask("*TO"), listing({{kick, 1},
                                 {"Q1AAA", 1},
                                 {"Q1BBB", 1},
                                 {"Q1CCC", 1},
                                 {"Q1DDD", 1},
                                 {"Q4BBS", 1},
                                 {"Q9BBS", 1},
                                 {"W1ABC", 1}},
                                "TO"));
  EXPECT_EQ(ask("*AT B"), listing({{"Q4BBS", 1}, {"Q9BBS", 1}}, "AT", "B"));
  EXPECT_EQ(ask("*AT U"),
            listing({{"MYBBS", 1}, {"Q2BBS", 3}, {"Q3BBS", 1}, {"W1XYZ", 1}},
                    "AT", "U"));

  // The sysop's look at one call, and a dry run against what was written:
  // FBB's file read again changes nothing.
  ProgramResult find =
      bbs.run("korvan-wp", {"find", "WP.DAT", "Q1OLD", "Q1AAA", "Q1ZZZ"});
  EXPECT_EQ(find.exitCode, 1);
  EXPECT_TRUE(find.standardOutput.starts_with("Q1OLD: record "));
  EXPECT_NE(find.standardOutput.find(": TO Q1OLD, AT Q5BBS, type U, status "
                                     "34: not current (status 34 and above "
                                     "are not listed)\nQ1AAA: record "),
            std::string::npos)
      << find.standardOutput;
  EXPECT_TRUE(find.standardOutput.ends_with(
      ": TO Q1AAA, AT Q2BBS, type U, status 0: current\nQ1ZZZ: in no record "
      "as TO address\n"))
      << find.standardOutput;
  ProgramResult dry =
      bbs.run("korvan-wp", {"import", "--from", "fbb", "--as-of", "2024-01-10",
                            "--days", "90", "--dry-run", "-o", "WP.DAT",
                            host.whitePagesFile().string()});
  EXPECT_EQ(dry.exitCode, 0) << dry.standardError;
  EXPECT_EQ(dry.standardOutput,
            "dry run: against WP.DAT, 0 added, 0 gone, 0 with a new AT "
            "address, 0 with a new type, 0 turned stale, 0 turned current, " +
                std::to_string(records) + " unchanged; nothing was written\n");

  // The sysop's mistake: FBB's own file on line 2. The check tells it from
  // its bytes and names the import above.
  std::string own = configuredName(host.whitePagesFile(), bbs);
  bbs.writeConfiguration(" ", own, own, "");
  ProgramResult check = bbs.korvanWithArguments({"--check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.standardOutput.find(
                "is FBB's WP.SYS (records of 202 bytes, not 272), not "
                "Korvan's white pages of 272-byte records: users would get "
                "NUL bytes and garbage; make Korvan's with korvan-wp import "
                "--from fbb -o WP.DAT " +
                own + " and name WP.DAT on line 2\n"),
            std::string::npos)
      << check.standardOutput;
  host.stop();
}

}  // namespace
}  // namespace korvan
