// korvan-wp import run as a sysop runs it, then korvan answering listings
// from what it wrote: each host's file, the summary line, the files that
// cannot be read leaving nothing written, and -o keeping the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "e2e/cases_left_out.h"
#include "importers/bpq_reader.h"
#include "support/fbb_wp_fixture.h"
#include "support/import_sources.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

using testing::BbsDirectoryTest;
using testing::CasesLeftOut;
using testing::fbbFile;
using testing::FbbRecord;
using testing::fileExists;
using testing::kFbbFixtureTime;
using testing::ProgramResult;
using testing::readFile;
using testing::sourceOfEntries;
using testing::writeFile;

using namespace std::string_literals;
using testing::Tallies;

// The reply of a listing: the cells of the tallies, in the order given
// (sorted, as the search sorts them), six a line, then the summary line.
std::string listing(const Tallies& tallies, const std::string& word,
                    const std::string& argument = "") {
  // Q9ZZZ is also the caller that ask() puts between the angle brackets of its request line. The
  // two must stay the same, or the expected reply is built for another call than the one that
  // asked.
  return testing::listingReply(tallies, "Q9ZZZ", word, argument);
}

// Whether a case of the given source is left out: a build without
// libconfig++ cannot read BPQ files.
bool leftOutWithoutBpq(CasesLeftOut& leftOut, const std::string& from,
                       const char* name) {
  // The first argument is the condition under which the case runs, so it is true for fbb, bulletin
  // and jnos whatever the build. The result has the opposite sense: true means left out, and the
  // callers skip the case on it.
  return leftOut.leftOut(from != "bpq" || bpqReaderAvailable(), name,
                         "built without libconfig++");
}

// The tests here go through two programs: import() makes korvan-wp write WP.DAT, and ask() makes
// korvan read it. A listing that matches therefore shows both that the entries were chosen rightly
// and that korvan understands the bytes written. Source and output names are given relative to the
// BBS directory, where dir_.file() puts the files.
class KorvanWpImportTest : public BbsDirectoryTest {
 protected:
  ProgramResult import(const std::vector<std::string>& arguments) {
    // The subcommand has to come before its options, so it is put in front here and the tests pass
    // what follows it.
    std::vector<std::string> all = {"import"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return dir_.run("korvan-wp", all);
  }

  // korvan's reply to the request line, run on WP.DAT.
  std::string ask(const std::string& request) {
    // The exit code is checked with EXPECT, as gtest's ASSERT macros need a function that returns
    // void. When no reply was written, the text returned holds korvan's standard error instead, so
    // the comparison in the caller fails and shows the reason.
    ProgramResult result = korvan("@U7 <Q9ZZZ> " + request);
    EXPECT_EQ(result.exitCode, 0);
    return reply().value_or("(no reply file) " + result.standardError);
  }
};

// One import and the listings expected from it. The three tallies are asked for after the import,
// so they count what korvan finds in WP.DAT and not what the source held.
struct SourceCase {
  const char* name;
  const char* from;
  // Names and bytes, written to the BBS directory and then named on the command line in this
  // order. The order matters to the bulletin case, where the older line has to come last.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> options;
  Tallies at;   // *AT
  Tallies to;   // *TO
  Tallies atU;  // *AT U
  // Without the leading "korvan-wp: import: " and the line end, which the loop adds.
  const char* summary;
};

// None of the cases but the JNOS one gives --days, so the 2025-10-12 below is also a check of the
// default: 90 days back from 2026-01-10. A stale entry still counts as kept in the summary but is
// missing from the listings.
TEST_F(KorvanWpImportTest, EachHostsFileIsListedByKorvan) {
  // 2025-12-17 is the fixtures' time; --as-of 2026-01-10 makes entries
  // older than 2025-10-12 stale.
  std::vector<FbbRecord> fbb = {
      {"Q1AAA", "Q2BBS.#23.GBR.EU"},
      {"q1bb-2", "q2bbs.#23"},                     // an SSID
      {"Q2BBS", "Q2BBS.#23.GBR.EU"},               // a BBS
      {"Q1OLD", "Q3BBS", 1700000000, 1700000000},  // stale
      {"", "Q2BBS"},                               // killed
      {"Q1LONG", "Q4VERYLONGNAME.#1"},             // AT cut to 10
  };
  // For FBB, Q1AAA, Q1BB and Q2BBS make Q2BBS 3 under *AT, but 2 under *AT U, as Q2BBS at home on
  // itself is type B. Q4VERYLONGNAME cut to 10 is Q4VERYLONG, of which the listing shows Q4VERYL.
  // BPQ's T is a character code (85 U, 71 G, 73 I), and its R0 is not counted as read. Q1AAA's
  // line of 251001 is past the stale limit too, but counts as older and not as stale, since a
  // newer line replaces it. With --days 0 even 1000000000, a time in 2001, stays current.
  SourceCase cases[] = {
      {"FBB, 202-byte records",
       "fbb",
       {{"WP.SYS", fbbFile(fbb, 202)}},
       {},
       {{"Q2BBS", 3}, {"Q4VERYL", 1}},
       {{"Q1AAA", 1}, {"Q1BB", 1}, {"Q1LONG", 1}, {"Q2BBS", 1}},
       {{"Q2BBS", 2}, {"Q4VERYL", 1}},
       "read 6, kept 5 (1 stale), left out 1: 1 without a call sign"},
      {"FBB, 194-byte records",
       "fbb",
       {{"WP.SYS", fbbFile(fbb, 194)}},
       {},
       {{"Q2BBS", 3}, {"Q4VERYL", 1}},
       {{"Q1AAA", 1}, {"Q1BB", 1}, {"Q1LONG", 1}, {"Q2BBS", 1}},
       {{"Q2BBS", 2}, {"Q4VERYL", 1}},
       "read 6, kept 5 (1 stale), left out 1: 1 without a call sign"},
      {"BPQ",
       "bpq",
       {{"WP.cfg",
         "WP :\n{\n  R0 : { c = \"\"; };\n"
         "  R1 : { c = \"Q1AAA\"; n = \"John\"; T = 85; h = \"Q2BBS.#23\";"
         " ls = 1766000000L; };\n"
         "  R2 : { c = \"Q1GUE\"; T = 71; h = \"Q3BBS.#23\"; ls = 1766000000L; "
         "};\n"
         "  R3 : { c = \"Q3BBS\"; T = 73; h = \"Q2BBS\"; ls = 1766000000L; };\n"
         "  R4 : { c = \"Q1NOH\"; T = 85; h = \"\"; ls = 1766000000L; };\n"
         "};\n"}},
       {},
       {{"Q2BBS", 2}, {"Q3BBS", 1}},
       {{"Q1AAA", 1}, {"Q1GUE", 1}, {"Q3BBS", 1}},
       {{"Q2BBS", 1}},
       "read 4, kept 3 (0 stale), left out 1: 1 without a home BBS"},
      {"two bulletin files, the older line last",
       "bulletin",
       {{"new.txt",
         "SB WP @ WW < Q8BBS\r\nWP Update\r\n"
         "On 251220 Q1AAA/U @ Q2BBS.#23 zip 1 Alice Town\r\n"
         "On 251220 Q8BBS/I @ Q8BBS zip ? ? ?\r\n/EX\r\n"},
        {"old.txt",
         "On 251001 Q1AAA/U @ Q5OLD.#23 zip 1 Alice Town\n"
         "On 251221 Q1GGG @ Q2BBS zip ? ? ?\n"}},
       {},
       {{"Q2BBS", 2}, {"Q8BBS", 1}},
       {{"Q1AAA", 1}, {"Q1GGG", 1}, {"Q8BBS", 1}},
       {{"Q2BBS", 1}},
       "read 4, kept 3 (0 stale), left out 1: 1 older entries of a call"},
      {"JNOS, with --days 0",
       "jnos",
       {{"wpages",
         "q1aaa@q2bbs.#23.gbr.eu 1766000000\nq1old@q3bbs 1000000000\n"}},
       {"--days", "0"},
       {{"Q2BBS", 1}, {"Q3BBS", 1}},
       {{"Q1AAA", 1}, {"Q1OLD", 1}},
       {{"Q2BBS", 1}, {"Q3BBS", 1}},
       "read 2, kept 2 (0 stale), left out 0"},
  };
  // Left-out cases are collected and reported after the loop. GTEST_SKIP at the BPQ case would end
  // the whole test there, and the bulletin and JNOS cases after it would not run.
  CasesLeftOut leftOut;
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (leftOutWithoutBpq(leftOut, c.from, c.name)) continue;
    // WP.DAT is not removed between cases, so each import replaces the file of the case before.
    // The fixed --as-of keeps the stale counts from depending on the day the test is run.
    std::vector<std::string> arguments = {"--from",     c.from, "--as-of",
                                          "2026-01-10", "-o",   "WP.DAT"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // The loop both writes the files and appends their names, so the sources follow the options on
    // the command line.
    for (const auto& [name, bytes] : c.files) {
      writeFile(dir_.file(name), bytes);
      arguments.push_back(name);
    }
    ProgramResult result = import(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    // The whole of standard error is compared, and that rests on the order of the cases. An import
    // that keeps fewer than half as many entries as WP.DAT had records adds a warning. The cases
    // keep 5, 5, 3, 3 and 2, so none falls below half of the one before; a new case that does
    // would fail here.
    EXPECT_EQ(result.standardError,
              "korvan-wp: import: " + std::string(c.summary) +
                  testing::hostText("\n"));
    // The same file is asked three ways: by home BBS, by call, and by home BBS for type U alone. A
    // wrong type shows in the third listing while the first two still match.
    EXPECT_EQ(ask("*AT"), listing(c.at, "AT"));
    EXPECT_EQ(ask("*TO"), listing(c.to, "TO"));
    EXPECT_EQ(ask("*AT U"), listing(c.atU, "AT", "U"));
  }
  leftOut.report();
}

// A WP Update of 73 entries as saved from a packet terminal: every line end
// imports the same entries, byte for byte the same file.
TEST_F(KorvanWpImportTest, EveryLineEndImportsTheSameEntries) {
  // The R: line names Q9BBS but gives no entry: the summary below counts 73 read, which are the
  // "On" lines alone.
  std::vector<std::string> lines = {"SB WP @ WW < Q8BBS", "WP Update",
                                    "R:251220/1005Z 1235@Q9BBS.#23.GBR.EU", ""};
  // The last two letters count in base 26: 0 gives Q1AAA, 26 gives Q1ABA and 72 gives Q1ACU. The
  // calls must differ, or some lines would be left out as older entries of a call and fewer than
  // 73 kept.
  for (int i = 0; i < 73; ++i) {
    std::string call = "Q1A";
    call += static_cast<char>('A' + i / 26);
    call += static_cast<char>('A' + i % 26);
    lines.push_back("On 251220 " + call + "/U @ Q2BBS.#23.GBR.EU zip 1 A B");
  }
  lines.push_back("/EX");
  std::optional<std::string> first;
  // The first element spells out its type because the list's type is deduced from it; bare braces
  // alone give the compiler nothing to deduce from. The last element mixes the three line ends
  // within one file.
  for (std::vector<std::string> ends : {std::vector<std::string>{"\r"},
                                        {"\n"},
                                        {"\r\n"},
                                        {"\r", "\n", "\r\n"}}) {
    // The trace shows the last byte of the line end: 13 for CR, 10 for LF and for CR LF, and 0 for
    // the mixture.
    SCOPED_TRACE(ends.size() == 1 ? static_cast<int>(ends[0].back()) : 0);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += lines[i] + ends[i % ends.size()];
    }
    writeFile(dir_.file("wp.txt"), text);
    ProgramResult result = import({"--from", "bulletin", "--as-of",
                                   "2026-01-10", "-o", "WP.DAT", "wp.txt"});
    EXPECT_EQ(result.standardError,
              "korvan-wp: import: read 73, kept 73 (0 stale), left out 0" +
                  testing::hostText("\n"));
    std::string written = readFile(dir_.file("WP.DAT"));
    // One header record and 73 entries of 272 bytes each, 20128 bytes.
    EXPECT_EQ(written.size(), 74 * 272u);
    // The first round sets the reference, so its own comparison cannot fail; the size and summary
    // checks above are what test it. The other three rounds are compared with it.
    if (!first) first = written;
    EXPECT_EQ(written, *first);
  }
}

// An AT address is a BBS call: an entry whose home BBS begins with
// anything else is left out and named, from every host, and the file
// korvan answers from holds none of it.
TEST_F(KorvanWpImportTest, HomeBbsThatIsNoCallIsLeftOutAndNamed) {
  // The file name in the message is SOURCE because the loop writes every case to that name. The
  // JNOS case cannot use this string: its message gives the call as the file spells it, q1evl.
  const std::string named =
      "korvan-wp: SOURCE: Q1EVL left out: the first element of its home BBS "
      "is no BBS call (letters and digits)" +
      testing::hostText("\n");
  // Ctrl-Z is caught earlier than the others: the line is refused for its control byte, so it
  // counts as unreadable and is named by its number. That number is 2 because a lone CR ends a
  // line. In the BPQ case the CR is written as an escape that libconfig decodes, so the home BBS
  // has to be judged after decoding, while FFh stands in the file as it is. Two bad entries there
  // give the message twice.
  struct Case {
    const char* name;
    const char* from;
    std::string bytes;
    std::string problems;  // before the summary line
    const char* summary;
  } cases[] = {
      {"a WP Update with /EX", "bulletin",
       "On 251220 Q1AAA/U @ Q2BBS.#23.GBR.EU zip 1 Alice Town\n"
       "On 251220 Q1EVL/U @ /EX.#23.GBR.EU zip 1 Eve Evil\n",
       named,
       "read 2, kept 1 (0 stale), left out 1: 1 with a home BBS of other "
       "than letters and digits"},
      {"a WP Update with Ctrl-Z", "bulletin",
       "On 251220 Q1AAA/U @ Q2BBS.#23.GBR.EU zip 1 Alice Town\r"
       "On 251220 Q1EVL/U @ Q2\x1a.#23.GBR.EU zip 1 Eve Evil\r",
       "korvan-wp: SOURCE, line 2: it holds the control byte 1Ah" +
           testing::hostText("\n"),
       "read 2, kept 1 (0 stale), left out 1: 1 unreadable"},
      {"FBB", "fbb",
       fbbFile({{"Q1AAA", "Q2BBS.#23.GBR.EU"}, {"Q1EVL", "/EX.#23.GBR.EU"}},
               202),
       named,
       "read 2, kept 1 (0 stale), left out 1: 1 with a home BBS of other "
       "than letters and digits"},
      {"BPQ, an escaped CR and a raw FFh", "bpq",
       "R0 : \n{ c = \"\"; };\n"
       "R1 : \n{ c = \"Q1AAA\"; T = 85; h = \"Q2BBS.#23\"; ls = 1766000000L; "
       "};\n"
       "R2 : \n{ c = \"Q1EVL\"; T = 85; h = \"Q2\\x0dBBS\"; ls = 1766000000L; "
       "};\n"
       "R3 : \n{ c = \"Q1EVL\"; T = 85; h = \"Q2\xff\xf4\"; ls = 1766000000L; "
       "};\n",
       named + named,
       "read 3, kept 1 (0 stale), left out 2: 2 with a home BBS of other "
       "than letters and digits"},
      {"JNOS", "jnos", "q1aaa@q2bbs 1766000000\nq1evl@/EX 1766000000\n",
       "korvan-wp: SOURCE: q1evl left out: the first element of its home BBS "
       "is no BBS call (letters and digits)" +
           testing::hostText("\n"),
       "read 2, kept 1 (0 stale), left out 1: 1 with a home BBS of other "
       "than letters and digits"},
  };
  CasesLeftOut leftOut;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (leftOutWithoutBpq(leftOut, c.from, c.name)) continue;
    writeFile(dir_.file("SOURCE"), c.bytes);
    // The exit code stays 0 although an entry is left out: one good entry is enough for the file
    // to be written.
    ProgramResult result = import(
        {"--from", c.from, "--as-of", "2026-01-10", "-o", "WP.DAT", "SOURCE"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, c.problems + "korvan-wp: import: " +
                                        c.summary + testing::hostText("\n"));
    std::string written = readFile(dir_.file("WP.DAT"));
    // The search runs over the whole file, header and number fields included, not just the
    // addresses. A field that came to hold the value 10, 13, 26, 47 or 255 would fail here without
    // any bad text in the file.
    for (char byte : {'\r', '\n', '\x1a', '\xff', '/'}) {
      // Printed as a number because these bytes are mostly not printable; FFh shows as -1 where
      // char is signed.
      EXPECT_EQ(written.find(byte), std::string::npos)
          << static_cast<int>(byte);
    }
    EXPECT_EQ(ask("*AT"), listing({{"Q2BBS", 1}}, "AT"));
  }
  leftOut.report();
}

// B only for a call that is its own home BBS; an entry learnt from a
// header (type I) with another home is a guess, G.
TEST_F(KorvanWpImportTest, TypesFollowTheOwnHomeBbsRule) {
  writeFile(dir_.file("wp.txt"),
            "On 251220 Q1USR/U @ Q2BBS.#23 zip 1 A B\r"
            "On 251220 Q2BBS/I @ Q2BBS.#23 zip ? ? ?\r"
            "On 251220 W1ABC/I @ W1XYZ.#ENE.MA.USA.NOAM zip ? ? ?\r"
            "On 251220 Q1GUE/G @ Q2BBS.#23 zip ? ? ?\r"
            "On 251220 Q3BBS @ Q3BBS.#23 zip ? ? ?\r"
            "On 251220 Q1REP @ Q3BBS.#23 zip ? ? ?\r"
            "[ From WP @ Q3BBS ]\r");
  ProgramResult result = import({"--from", "bulletin", "--as-of", "2026-01-10",
                                 "-o", "WP.DAT", "wp.txt"});
  EXPECT_EQ(result.standardError,
            "korvan-wp: import: read 6, kept 6 (0 stale), left out 0" +
                testing::hostText("\n"));
  // Each BBS counts once here, for itself. Q1USR and Q1GUE are also at Q2BBS but belong to the
  // other two listings, so a type given wrongly moves a count from one listing to another.
  EXPECT_EQ(ask("*AT B"), listing({{"Q2BBS", 1}, {"Q3BBS", 1}}, "AT", "B"));
  EXPECT_EQ(ask("*AT G"),
            listing({{"Q2BBS", 1}, {"Q3BBS", 1}, {"W1XYZ", 1}}, "AT", "G"));
  EXPECT_EQ(ask("*AT U"), listing({{"Q2BBS", 1}}, "AT", "U"));
}

// JNOS writes new keys to spool/wp/wpages.new and moves them into wpages
// at a merge, which may never come: before the first one there is no
// wpages. Lines as JNOS pads them.
TEST_F(KorvanWpImportTest, JnosSpoolDirectoryGivesWpagesAndWpagesNew) {
  // The two files share Q1AAA and Q1BBB, and the newer time is in a different file for each:
  // wpages.new wins for Q1AAA by 100 seconds, wpages wins for Q1BBB. Neither "the last file wins"
  // nor "wpages.new wins" would give the expected tallies. Q1AAA is in capitals in one file and
  // small letters in the other, and must still be taken as one call.
  const std::string merged =
      "q1aaa@q2bbs   1766000000    \n"
      "q1bbb@q3bbs   1766000000    \n";
  const std::string unmerged =
      "Q1AAA@Q4BBS   1766000100    \n"  // newer: wins
      "q1bbb@q5bbs   1765000000    \n"  // older: left out
      "q1ccc@q5bbs   1766000000    \n";
  // The files are what lies on the disk, the sources what the command line names: the directory
  // with or without a closing slash, or the files themselves. The last case names the same two
  // files in the other order and expects the same result, since the entry's time decides and not
  // its place.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> sources;
    Tallies at;
    const char* summary;
  } cases[] = {
      {"before the first merge",
       {{"wp/wpages.new", unmerged}},
       {"wp"},
       {{"Q4BBS", 1}, {"Q5BBS", 2}},
       "read 3, kept 3 (0 stale), left out 0"},
      {"after a merge",
       {{"wp/wpages", merged}},
       {"wp/"},
       {{"Q2BBS", 1}, {"Q3BBS", 1}},
       "read 2, kept 2 (0 stale), left out 0"},
      {"a key in both, the newer time wins",
       {{"wp/wpages", merged}, {"wp/wpages.new", unmerged}},
       {"wp"},
       {{"Q3BBS", 1}, {"Q4BBS", 1}, {"Q5BBS", 1}},
       "read 5, kept 3 (0 stale), left out 2: 2 older entries of a call"},
      {"both files named, the newer first",
       {{"wp/wpages", merged}, {"wp/wpages.new", unmerged}},
       {"wp/wpages.new", "wp/wpages"},
       {{"Q3BBS", 1}, {"Q4BBS", 1}, {"Q5BBS", 1}},
       "read 5, kept 3 (0 stale), left out 2: 2 older entries of a call"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, wpages.new of the first case would still be there in the second, which expects
    // wpages alone: it would read 5 entries instead of 2.
    std::filesystem::remove_all(dir_.file("wp"));
    std::filesystem::create_directory(dir_.file("wp"));
    for (const auto& [name, bytes] : c.files) writeFile(dir_.file(name), bytes);
    std::vector<std::string> arguments = {"--from",     "jnos", "--as-of",
                                          "2026-01-10", "-o",   "WP.DAT"};
    arguments.insert(arguments.end(), c.sources.begin(), c.sources.end());
    ProgramResult result = import(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardError,
              "korvan-wp: import: " + std::string(c.summary) +
                  testing::hostText("\n"));
    EXPECT_EQ(ask("*AT U"), listing(c.at, "AT", "U"));
  }

  // A directory with neither file is an error and not an empty source, so the import ends with 1
  // and the file named by -o is not touched.
  std::filesystem::remove_all(dir_.file("wp"));
  std::filesystem::create_directory(dir_.file("wp"));
  // Any text serves here, as the bytes are compared and korvan is not asked to read them.
  writeFile(dir_.file("WP.DAT"), "the old file");
  ProgramResult result = import({"--from", "jnos", "-o", "WP.DAT", "wp"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError,
            "korvan-wp: wp: the directory holds neither wpages nor wpages.new "
            "(JNOS writes them in its spool/wp directory); nothing was "
            "written" +
                testing::hostText("\n"));
  EXPECT_EQ(testing::readFile(dir_.file("WP.DAT")), "the old file");
}

// Without -o the records themselves go to standard output, header first, so the entry starts at
// byte 272. The offsets below are positions within its record.
TEST_F(KorvanWpImportTest, StandardOutputGetsTheFileWithoutO) {
  writeFile(dir_.file("wpages"), "q1aaa@q2bbs 1766000000\n");
  ProgramResult result =
      import({"--from", "jnos", "--as-of", "2025-12-20", "wpages"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  // ASSERT and not EXPECT, since substr() throws when its start lies beyond the end of a string
  // that came out too short.
  ASSERT_EQ(result.standardOutput.size(), 2 * 272u);
  // Byte 2 of the record is the type and byte 3 the status, 0 for a current entry. The s suffix
  // makes a std::string of two bytes; a plain literal would end at the NUL.
  EXPECT_EQ(result.standardOutput.substr(272 + 2, 2), "U\x00"s);
  // A length byte, then the call in capitals in a field of six, padded with NUL: 05h, Q1AAA, 00h
  // fill bytes 9 to 15. The AT address starts with its own length at byte 16. That makes 13 bytes,
  // and the comparison covers the padding as well.
  EXPECT_EQ(result.standardOutput.substr(272 + 9, 13),
            "\x05Q1AAA\x00\x05Q2BBS"s);
}

TEST_F(KorvanWpImportTest, UnreadableFilesWriteNothingAndKeepTheOldFile) {
  // Two records of 202 bytes, 404 in all. The cases below cut it short or feed it to readers of
  // text files.
  std::string fbb = fbbFile({{"Q1AAA", "Q2BBS"}, {"Q1BBB", "Q2BBS"}}, 202);
  // 300 bytes is a multiple of neither 194 nor 202. 97 * 202 is 19594, which is also 101 * 194 and
  // the smallest length that fits both; filled with zeros it gives no other sign of the layout. In
  // the bulletin case 36 bytes of text come before the 404 binary ones, hence 440 bytes read but
  // the same 332 control bytes as in the JNOS case. The messages are parts of a line, searched for
  // after "korvan-wp: ".
  struct Case {
    const char* name;
    const char* from;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"a libconfig syntax error", "bpq", "R0 : { };\nR1 : { c = \"Q1\" \n",
       "SOURCE: line 3: syntax error (not libconfig syntax); nothing was "
       "written"},
      {"a truncated FBB record", "fbb", fbb.substr(0, 300),
       "SOURCE: 300 bytes is not a whole number of 194- or 202-byte "
       "records"},
      {"FBB sizes that cannot be told apart", "fbb",
       std::string(97 * 202, '\0'),
       "SOURCE: its length fits both 194-byte records (DOS and 32-bit FBB) "
       "and 202-byte records (64-bit FBB), and its bytes do not tell which: "
       "give --layout 194 or --layout 202; nothing was written"},
      {"binary bytes in a bulletin file", "bulletin",
       "On 231224 Q1AAA/U @ Q2BBS zip 1 A B\n" + fbb,
       "SOURCE: 332 of the first 440 bytes read are binary control bytes: "
       "this is not a text file; nothing was written"},
      {"a file of which no line can be read", "jnos",
       "On 231224 Q1AAA/U @ Q2BBS zip 1 A B\nOn 231224 Q1BBB/U @ Q2BBS zip 1 "
       "A B\n",
       "SOURCE: none of its 2 lines or records could be read as JNOS wpages; "
       "nothing was written"},
      {"binary bytes in a JNOS file", "jnos", fbb,
       "SOURCE: 332 of the first 404 bytes read are binary control bytes"},
  };
  CasesLeftOut leftOut;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (leftOutWithoutBpq(leftOut, c.from, c.name)) continue;
    // Written anew for each case, so that an import which wrongly replaced it does not make the
    // cases after it fail too.
    writeFile(dir_.file("WP.DAT"), "the old file");
    writeFile(dir_.file("SOURCE"), c.bytes);
    ProgramResult result = import({"--from", c.from, "-o", "WP.DAT", "SOURCE"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find("korvan-wp: " + std::string(c.message)),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(readFile(dir_.file("WP.DAT")), "the old file");
  }
  // A hidden file counts as 100, so a temporary file left behind gives 103 and can be told from
  // one ordinary file too many, which gives 4. A test step that adds a file to the directory has
  // to raise the 3 below.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    files += e.path().filename().string().starts_with(".") ? 100 : 1;
  }
  EXPECT_EQ(files, 3u) << "KORVAN.CFG, WP.DAT and SOURCE, no temporary file";
  leftOut.report();
}

TEST_F(KorvanWpImportTest, BadArgumentsAndMissingFilesAreRefused) {
  // A directory serves for two refusals: as the name after -o, which cannot be written, and as a
  // source, which is no regular file.
  std::filesystem::create_directory(dir_.file("SUB"));
  // A source that can be read, so that the cases naming it are refused for their arguments and not
  // for the file.
  writeFile(dir_.file("wpages"), "q1aaa@q2bbs 1766000000\n");
  // Exit code 2 stands for a command line that is wrong in itself, 1 for one that is well formed
  // but names a file that cannot be read or written. 2025-02-30 has the right form and is refused
  // as a day that does not exist.
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"wpages"}, 2, "import: --from fbb, bpq, bulletin or jnos is needed"},
      {{"--from", "wp", "wpages"},
       2,
       "import: unknown source --from wp: give fbb, bpq, bulletin or jnos"},
      {{"--from", "FBB", "wpages"},
       2,
       "import: unknown source --from FBB: give fbb, bpq, bulletin or jnos, "
       "in lower case"},
      {{"--from", "jnos"}, 2, "import: name at least one SOURCE file"},
      {{"--from", "fbb", "--layout", "200", "wpages"},
       2,
       "--layout takes 194 or 202"},
      {{"--from", "jnos", "--layout", "202", "wpages"},
       2,
       "--layout is for --from fbb only"},
      {{"--from", "jnos", "--as-of", "2025-02-30", "wpages"},
       2,
       "--as-of takes a date YYYY-MM-DD"},
      {{"--from", "jnos", "--days", "-1", "wpages"},
       2,
       "import: --days takes a whole number from 0 to 1000000"},
      {{"--from", "jnos", "--days", "x", "wpages"},
       2,
       "import: --days takes a whole number"},
      {{"--from", "jnos", "--colour", "x", "wpages"},
       2,
       "import: unknown option --colour"},
      {{"--from", "jnos", "-o"}, 2, "import: -o needs a file name"},
      {{"--from", "jnos", "-o", "SUB", "wpages"},
       1,
       "cannot write SUB: it is a directory"},
      {{"--from", "jnos", "-o", "NONE/WP.DAT", "wpages"},
       1,
       "cannot make a new file in the directory NONE"},
      {{"--from", "jnos", "-o", "WP.DAT", "none"},
       1,
       "none: cannot be opened: No such file or directory; nothing was "
       "written"},
      {{"--from", "bulletin", "-o", "WP.DAT", "SUB"},
       1,
       "SUB: it is not a regular file; nothing was written"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    SCOPED_TRACE("korvan-wp import " + line);
    ProgramResult result = import(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Refusals go to standard error. Standard output is where the white pages go without -o, so a
    // message there could end up in a file.
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.standardError.find(c.message), std::string::npos)
        << result.standardError;
    // No case may create the file. It is not removed between cases, so one that did would show in
    // the cases after it as well.
    EXPECT_FALSE(fileExists(dir_.file("WP.DAT")));
  }
}

// The names in the directory that begin with "." (a temporary file left).
std::vector<std::string> hiddenFiles(const std::filesystem::path& dir) {
  std::vector<std::string> hidden;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // directory_iterator does not return "." and "..", so a name found here is a real file or
    // directory.
    if (name.starts_with(".")) hidden.push_back(name);
  }
  return hidden;
}

TEST_F(KorvanWpImportTest, AnImportOfNoEntryKeepsTheFileUnlessAllowed) {
  writeFile(dir_.file("wpages"), "q1aaa@q2bbs 1766000000\n");
  // --days 0 is needed because --as-of is not given: by the default of 90 days the entry would go
  // stale as the calendar moves on, and the listing of Q1AAA further down would come back empty.
  ASSERT_EQ(import({"--from", "jnos", "--days", "0", "-o", "WP.DAT", "wpages"})
                .exitCode,
            0);
  const std::string full = readFile(dir_.file("WP.DAT"));
  // Sources that can be read but yield no entry. Unlike the files of
  // UnreadableFilesWriteNothingAndKeepTheOldFile they still get a summary line, and what stops the
  // import is the count of entries kept. "@ ?" is an entry read and then left out, so it gives
  // read 1, kept 0.
  struct Case {
    const char* name;
    const char* from;
    std::string bytes;
    const char* summary;
  } cases[] = {
      {"an empty WP.SYS", "fbb", "", "read 0, kept 0 (0 stale), left out 0"},
      {"a text file without one WP line", "bulletin",
       "SB WP @ WW < Q8BBS\r\nWP Update\r\n/EX\r\n",
       "read 0, kept 0 (0 stale), left out 0"},
      {"WP lines that are all left out", "bulletin",
       "On 251220 Q1AAA/U @ ? zip 1 Alice Town\n",
       "read 1, kept 0 (0 stale), left out 1: 1 without a home BBS"},
      {"an empty wpages", "jnos", "", "read 0, kept 0 (0 stale), left out 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir_.file("SOURCE"), c.bytes);
    ProgramResult refused =
        import({"--from", c.from, "-o", "WP.DAT", "SOURCE"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.standardError,
              testing::hostText("korvan-wp: import: " + std::string(c.summary) +
                                "\nkorvan-wp: import: no entry to write: "
                                "WP.DAT was left as it was (--allow-empty "
                                "writes a file without entries)\n"));
    // The bytes are compared, then korvan is asked as well: users go on getting the old white
    // pages after a refused import.
    EXPECT_EQ(readFile(dir_.file("WP.DAT")), full);
    EXPECT_EQ(ask("*TO"), listing({{"Q1AAA", 1}}, "TO"));
    EXPECT_TRUE(hiddenFiles(dir_.path()).empty());

    // Without -o there is no old file to keep, but the import is refused in the same way and not
    // even the header is sent out.
    ProgramResult toStandardOutput = import({"--from", c.from, "SOURCE"});
    EXPECT_EQ(toStandardOutput.exitCode, 1);
    EXPECT_EQ(toStandardOutput.standardOutput, "");
    EXPECT_NE(toStandardOutput.standardError.find(
                  "import: no entry to write: nothing was written"),
              std::string::npos)
        << toStandardOutput.standardError;
  }

  // The same empty source that was refused in the loop, now with --allow-empty.
  writeFile(dir_.file("SOURCE"), "");
  ProgramResult allowed =
      import({"--from", "jnos", "--allow-empty", "-o", "WP.DAT", "SOURCE"});
  EXPECT_EQ(allowed.exitCode, 0) << allowed.standardError;
  EXPECT_EQ(readFile(dir_.file("WP.DAT")).size(), 272u) << "the header alone";
  // korvan must take a file of one header record as white pages without entries and still answer
  // the request.
  EXPECT_EQ(ask("*TO"), listing({}, "TO"));
}

TEST_F(KorvanWpImportTest, ADryRunTellsWhatWouldChangeAndWritesNothing) {
  // 2025-12-20 as of: 1766000000 (2025-12-17) is current, 1000000000 stale.
  writeFile(dir_.file("old"),
            "q1aaa@q2bbs 1766000000\nq1mov@q2bbs 1766000000\n"
            "q1now@q2bbs 1000000000\nq1gon@q3bbs 1766000000\n"
            "q1sta@q2bbs 1766000000\nq1bbs@q2bbs 1766000000\n");
  writeFile(dir_.file("new"),
            "q1new@q4bbs 1766000000\nq1aaa@q2bbs 1766000000\n"
            "q1mov@q5bbs.#23 1766000000\nq1now@q2bbs 1766000000\n"
            "q1sta@q2bbs 1000000000\nq1bbs@q1bbs 1766000000\n");
  // The old and new files are read with the same date, so an entry turns stale or current because
  // its own time changed and not because the limit moved.
  const std::vector<std::string> asOf = {"--from",     "jnos", "--as-of",
                                         "2025-12-20", "-o",   "WP.DAT"};
  // The arguments come in by value and are completed here: the common options in front, the source
  // last.
  auto run = [&](std::vector<std::string> arguments, const char* source) {
    arguments.insert(arguments.begin(), asOf.begin(), asOf.end());
    arguments.push_back(source);
    return import(arguments);
  };

  // WP.DAT does not exist yet, so all six entries count as added, and that is no error.
  ProgramResult first = run({"--dry-run"}, "old");
  EXPECT_EQ(first.exitCode, 0) << first.standardError;
  EXPECT_FALSE(fileExists(dir_.file("WP.DAT"))) << "a dry run writes nothing";
  EXPECT_TRUE(first.standardOutput.ends_with(testing::hostText(
      "dry run: against WP.DAT, 6 added, 0 gone, 0 with a new AT address, 0 "
      "with a new type, 0 turned stale, 0 turned current, 0 unchanged; "
      "nothing was written\n")))
      << first.standardOutput;

  ASSERT_EQ(run({}, "old").exitCode, 0);
  const std::string before = readFile(dir_.file("WP.DAT"));
  // Old and new share five calls. Q1AAA is the one unchanged. Q1MOV and Q1BBS have a new AT
  // address, and Q1BBS also a new type, as it is now its own home. It counts under both headings,
  // so the numbers add up to 8 for 7 calls. Changes are told in the order of the new source, and
  // what is gone comes last.
  ProgramResult dry = run({"--dry-run"}, "new");
  EXPECT_EQ(dry.exitCode, 0) << dry.standardError;
  EXPECT_EQ(dry.standardError,
            testing::hostText(
                "korvan-wp: import: read 6, kept 6 (1 stale), left out 0\n"));
  EXPECT_EQ(dry.standardOutput,
            testing::hostText(
                "added Q1NEW: AT Q4BBS, type U, current\n"
                "changed Q1MOV: AT Q5BBS, was Q2BBS\n"
                "changed Q1NOW: turned current\n"
                "changed Q1STA: turned stale\n"
                "changed Q1BBS: AT Q1BBS, was Q2BBS, type B, was U\n"
                "gone Q1GON: AT Q3BBS, type U, current\n"
                "dry run: against WP.DAT, 1 added, 1 gone, 2 with a new AT "
                "address, 1 with a new type, 1 turned stale, 1 turned "
                "current, 1 unchanged; nothing was written\n"));
  EXPECT_EQ(readFile(dir_.file("WP.DAT")), before);
  EXPECT_TRUE(hiddenFiles(dir_.path()).empty());

  // What the dry run told is what the import then does.
  ASSERT_EQ(run({}, "new").exitCode, 0);
  // After the real import the same dry run finds nothing left to change. Q1STA, now stale, counts
  // as unchanged too: an entry's status is compared with the one in the file.
  ProgramResult again = run({"--dry-run"}, "new");
  EXPECT_EQ(again.standardOutput,
            testing::hostText(
                "dry run: against WP.DAT, 0 added, 0 gone, 0 with a new AT "
                "address, 0 with a new type, 0 turned stale, 0 turned "
                "current, 6 unchanged; nothing was written\n"));

  // A dry run of a source without entries ends with 0, where the import itself would be refused
  // with 1. The last line tells the sysop so, as "6 gone" alone would read as if the file were
  // about to be emptied.
  writeFile(dir_.file("empty"), "");
  ProgramResult empty = run({"--dry-run"}, "empty");
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_TRUE(empty.standardOutput.ends_with(testing::hostText(
      "6 gone, 0 with a new AT address, 0 with a new type, 0 turned stale, 0 "
      "turned current, 0 unchanged; nothing was written\nan import would "
      "leave WP.DAT as it is: it yields no entry (--allow-empty writes it)\n")))
      << empty.standardOutput;

  // A source that does not exist is still an error in a dry run, and no report is given.
  ProgramResult unreadable = run({"--dry-run"}, "none");
  EXPECT_EQ(unreadable.exitCode, 1);
  EXPECT_EQ(unreadable.standardOutput, "");
}

// LinBPQ rewrites WP.cfg in place, and a prefix of it can be a whole file
// of fewer entries: an import that keeps fewer than half as many entries as
// the file it replaces has records (as the callbook's reload warns of a
// database far smaller than the one it served) asks whether the source is
// whole, and writes it all the same, as a pruned list is no fault.
TEST_F(KorvanWpImportTest, AnImportOfFarFewerEntriesWarnsAndWritesTheFile) {
  // Each step replaces the file of the step before. 5 after 10 is exactly half and does not warn;
  // 2 after 5 and 4 after 10 are below half and do. 10 after 2 shows that growth is never warned
  // of.
  struct Step {
    int entries;
    bool warned;
  } steps[] = {{10, false}, {5, false}, {2, true}, {10, false}, {4, true}};
  CasesLeftOut leftOut;
  for (const char* from : {"fbb", "bpq", "bulletin", "jnos"}) {
    SCOPED_TRACE(from);
    if (leftOutWithoutBpq(leftOut, from, from)) continue;
    // The file left by the source before this one would have 4 records. Without it the first step
    // replaces nothing, which is what the 0 in before stands for.
    std::filesystem::remove(dir_.file("WP.DAT"));
    int before = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.entries);
      writeFile(dir_.file("SOURCE"), sourceOfEntries(from, step.entries));
      ProgramResult result = import(
          {"--from", from, "--as-of", "2025-12-20", "-o", "WP.DAT", "SOURCE"});
      std::string kept = std::to_string(step.entries);
      // Built for every step but expected only where the step says so; the summary line comes
      // first.
      std::string warning =
          "korvan-wp: warning: the import keeps " + kept +
          " entries, fewer than half of the " + std::to_string(before) +
          " records of WP.DAT it replaces; is SOURCE whole?\n";
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.standardError,
                testing::hostText(
                    "korvan-wp: import: read " + kept + ", kept " + kept +
                    " (0 stale), left out 0\n" + (step.warned ? warning : "")));
      // Header and entries, whether warned or not: the step with 2 entries must leave 816 bytes in
      // place of 1632.
      EXPECT_EQ(std::filesystem::file_size(dir_.file("WP.DAT")),
                272u * (step.entries + 1));
      before = step.entries;
    }
  }
  // A dry run tells it too, and several sources are asked of as one.
  writeFile(dir_.file("one"), sourceOfEntries("jnos", 1));
  writeFile(dir_.file("two"), sourceOfEntries("jnos", 1));
  ProgramResult dry = import({"--from", "jnos", "--as-of", "2025-12-20",
                              "--dry-run", "-o", "WP.DAT", "one", "two"});
  EXPECT_EQ(dry.exitCode, 0);
  EXPECT_NE(dry.standardError.find(testing::hostText(
                "korvan-wp: warning: the import keeps 1 entries, fewer than "
                "half of the 4 records of WP.DAT it replaces; are its 2 files "
                "whole?\n")),
            std::string::npos)
      << dry.standardError;
  // Still the header and 4 records, 1360 bytes.
  EXPECT_EQ(std::filesystem::file_size(dir_.file("WP.DAT")), 272u * 5);
  leftOut.report();
}

// A file that is no WP.SYS has as many bad records as it is long: the first
// ten are named, the rest counted, each source on its own.
TEST_F(KorvanWpImportTest, TheFirstTenProblemsOfASourceAreNamedTheRestCounted) {
  // 6060 bytes is 30 records of 202 but no whole number of 194, so the length alone settles the
  // layout and the records are then refused one by one.
  writeFile(dir_.file("NOT.SYS"), std::string(30 * 202, 'x'));
  ProgramResult notFbb = import({"--from", "fbb", "-o", "WP.DAT", "NOT.SYS"});
  std::string expected;
  // Records are numbered from 1, and those named are the first ten in the file.
  for (int i = 1; i <= 10; ++i) {
    expected += "korvan-wp: NOT.SYS, record " + std::to_string(i) +
                ": the call sign or home BBS is not ASCII text\n";
  }
  expected +=
      "korvan-wp: NOT.SYS: 20 more lines or records left out, not named\n"
      "korvan-wp: NOT.SYS: none of its 30 lines or records could be read as "
      "FBB WP.SYS; nothing was written\n";
  EXPECT_EQ(notFbb.exitCode, 1);
  EXPECT_EQ(notFbb.standardError, testing::hostText(expected));
  EXPECT_FALSE(fileExists(dir_.file("WP.DAT")));

  // Bulletins: twelve home BBSs that are no call in one file (ten named, two
  // counted), exactly ten in the next (all named, nothing counted).
  std::string twelve, ten;
  // The calls run from Q1B10 to Q1B21, all different, with home BBSs from #0 to #11. b.txt repeats
  // the first ten with the same date and must still have them named: such entries are left out
  // before the sources are compared for older entries of a call.
  for (int i = 0; i < 12; ++i) {
    std::string line = "On 251220 Q1B" + std::to_string(10 + i) + "/U @ #" +
                       std::to_string(i) + " zip 1 A B\n";
    twelve += line;
    if (i < 10) ten += line;
  }
  // Q1AAA is the one entry that can be kept. Without it both files together would yield nothing
  // and the import would end with 1.
  writeFile(dir_.file("a.txt"),
            twelve + "On 251220 Q1AAA/U @ Q2BBS zip 1 A B\n");
  writeFile(dir_.file("b.txt"), ten);
  ProgramResult bulletins =
      import({"--from", "bulletin", "--as-of", "2025-12-20", "-o", "WP.DAT",
              "a.txt", "b.txt"});
  EXPECT_EQ(bulletins.exitCode, 0) << bulletins.standardError;
  // The text counted includes the start of the call, so the line that gives the number not named
  // is not among the ten.
  EXPECT_EQ(testing::countOf(bulletins.standardError, "korvan-wp: a.txt: Q1B"),
            10u);
  EXPECT_EQ(testing::countOf(bulletins.standardError, "korvan-wp: b.txt: Q1B"),
            10u);
  EXPECT_NE(bulletins.standardError.find(testing::hostText(
                "korvan-wp: a.txt: 2 more lines or records left out, not "
                "named\n")),
            std::string::npos)
      << bulletins.standardError;
  EXPECT_EQ(bulletins.standardError.find("b.txt: 0 more"), std::string::npos);
  // One such line in all, that of a.txt: the count starts afresh with each source, and b.txt with
  // exactly ten stays within the limit.
  EXPECT_EQ(testing::countOf(bulletins.standardError, "more lines"), 1u);
}

TEST_F(KorvanWpImportTest, HelpDocumentsEverySourceAndTheMapping) {
  ProgramResult help = dir_.run("korvan-wp", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // A sample of phrases and not the whole text, so the help can be reworded around them. An option
  // renamed in the program has to be changed here too.
  for (const char* text :
       {"--from fbb", "--from bpq", "--from bulletin", "--from jnos",
        "--layout 194", "TO address", "AT address", "cut to 10", "--days N",
        "--as-of YYYY-MM-DD", "-o FILE"}) {
    EXPECT_NE(help.standardOutput.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace korvan
