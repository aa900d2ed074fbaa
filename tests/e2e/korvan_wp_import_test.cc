// korvan-wp import run as a sysop runs it, then korvan answering listings
// from what it wrote: each host's file, the summary line, the files that
// cannot be read leaving nothing written, and -o keeping the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "e2e/cases_left_out.h"
#include "importers/bpq_reader.h"
#include "support/fbb_wp_fixture.h"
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
using testing::writeFile;

using namespace std::string_literals;
using testing::Tallies;

// The reply of a listing: the cells of the tallies, in the order given
// (sorted, as the search sorts them), six a line, then the summary line.
std::string listing(const Tallies& tallies, const std::string& word,
                    const std::string& argument = "") {
  return testing::listingReply(tallies, "Q9ZZZ", word, argument);
}

class KorvanWpImportTest : public BbsDirectoryTest {
 protected:
  ProgramResult import(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"import"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return dir_.run("korvan-wp", all);
  }

  // korvan's reply to the request line, run on WP.DAT.
  std::string ask(const std::string& request) {
    ProgramResult result = korvan("@U7 <Q9ZZZ> " + request);
    EXPECT_EQ(result.exitCode, 0);
    return reply().value_or("(no reply file) " + result.standardError);
  }
};

struct SourceCase {
  const char* name;
  const char* from;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> options;
  Tallies at;   // *AT
  Tallies to;   // *TO
  Tallies atU;  // *AT U
  const char* summary;
};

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
  CasesLeftOut leftOut;
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (leftOut.leftOut(std::string(c.from) != "bpq" || bpqReaderAvailable(),
                        c.name, "built without libconfig++")) {
      continue;
    }
    std::vector<std::string> arguments = {"--from",     c.from, "--as-of",
                                          "2026-01-10", "-o",   "WP.DAT"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    for (const auto& [name, bytes] : c.files) {
      writeFile(dir_.file(name), bytes);
      arguments.push_back(name);
    }
    ProgramResult result = import(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError,
              "korvan-wp: import: " + std::string(c.summary) +
                  testing::hostText("\n"));
    EXPECT_EQ(ask("*AT"), listing(c.at, "AT"));
    EXPECT_EQ(ask("*TO"), listing(c.to, "TO"));
    EXPECT_EQ(ask("*AT U"), listing(c.atU, "AT", "U"));
  }
  leftOut.report();
}

TEST_F(KorvanWpImportTest, StandardOutputGetsTheFileWithoutO) {
  writeFile(dir_.file("wpages"), "q1aaa@q2bbs 1766000000\n");
  ProgramResult result =
      import({"--from", "jnos", "--as-of", "2025-12-20", "wpages"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  ASSERT_EQ(result.standardOutput.size(), 2 * 272u);
  EXPECT_EQ(result.standardOutput.substr(272 + 2, 2), "U\x00"s);
  EXPECT_EQ(result.standardOutput.substr(272 + 9, 13),
            "\x05Q1AAA\x00\x05Q2BBS"s);
}

TEST_F(KorvanWpImportTest, UnreadableFilesWriteNothingAndKeepTheOldFile) {
  std::string fbb = fbbFile({{"Q1AAA", "Q2BBS"}, {"Q1BBB", "Q2BBS"}}, 202);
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
       "SOURCE: line 2 holds the binary byte 00h: this is not a text file; "
       "nothing was written"},
      {"a file of which no line can be read", "jnos",
       "On 231224 Q1AAA/U @ Q2BBS zip 1 A B\nOn 231224 Q1BBB/U @ Q2BBS zip 1 "
       "A B\n",
       "SOURCE: none of its 2 lines or records could be read as JNOS wpages; "
       "nothing was written"},
      {"binary bytes in a JNOS file", "jnos", fbb,
       "SOURCE: line 1 holds the binary byte"},
  };
  CasesLeftOut leftOut;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (leftOut.leftOut(std::string(c.from) != "bpq" || bpqReaderAvailable(),
                        c.name, "built without libconfig++")) {
      continue;
    }
    writeFile(dir_.file("WP.DAT"), "the old file");
    writeFile(dir_.file("SOURCE"), c.bytes);
    ProgramResult result = import({"--from", c.from, "-o", "WP.DAT", "SOURCE"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find("korvan-wp: " + std::string(c.message)),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(readFile(dir_.file("WP.DAT")), "the old file");
  }
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    files += e.path().filename().string().starts_with(".") ? 100 : 1;
  }
  EXPECT_EQ(files, 3u) << "KORVAN.CFG, WP.DAT and SOURCE, no temporary file";
  leftOut.report();
}

TEST_F(KorvanWpImportTest, BadArgumentsAndMissingFilesAreRefused) {
  std::filesystem::create_directory(dir_.file("SUB"));
  writeFile(dir_.file("wpages"), "q1aaa@q2bbs 1766000000\n");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"wpages"}, 2, "import: --from fbb, bpq, bulletin or jnos is needed"},
      {{"--from", "wp", "wpages"}, 2, "--from fbb, bpq, bulletin or jnos"},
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
       "none: it is missing; nothing was written"},
      {{"--from", "jnos", "-o", "WP.DAT", "SUB"},
       1,
       "SUB: it is not a regular file; nothing was written"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    SCOPED_TRACE("korvan-wp import " + line);
    ProgramResult result = import(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.standardError.find(c.message), std::string::npos)
        << result.standardError;
    EXPECT_FALSE(fileExists(dir_.file("WP.DAT")));
  }
}

TEST_F(KorvanWpImportTest, HelpDocumentsEverySourceAndTheMapping) {
  ProgramResult help = dir_.run("korvan-wp", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* text :
       {"--from fbb", "--from bpq", "--from bulletin", "--from jnos",
        "--layout 194", "TO address", "AT address", "cut to 10", "--days N",
        "--as-of YYYY-MM-DD", "-o FILE"}) {
    EXPECT_NE(help.standardOutput.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace korvan
