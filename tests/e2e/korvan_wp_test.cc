// The built korvan-wp as a sysop or a test uses it: make a file from the text
// form, dump it back, generate synthetic files, and let korvan search them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "e2e/wp_sample_text.h"
#include "support/listing_layout.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::builtProgram;
using testing::fileExists;
using testing::kCrLf;
using testing::kRecord;
using testing::kSampleText;
using testing::ProgramResult;
using testing::readFile;
using testing::writeFile;

// Runs the built tool in a BBS directory and checks exit code, standard output and standard error.
// GoogleTest builds a new fixture object for each test, so files written into dir_ by one test are
// not seen by another. The helpers chain: make turns text into record bytes, dump turns bytes back
// into text, and tests compare the two directions. Both take the binary or text from standard
// output; tests of -o call wp directly and read the file instead.
class KorvanWpTest : public ::testing::Test {
 protected:
  ProgramResult wp(const std::vector<std::string>& arguments) {
    return dir_.run("korvan-wp", arguments);
  }

  // The binary file that make writes for the text, checked to succeed.
  std::string make(const std::string& text, const std::string& name) {
    // The text goes into the directory under the bare name that the command line then uses.
    writeFile(dir_.file(name), text);
    ProgramResult result = wp({"make", name});
    // A failed run is recorded but does not stop the test, so the caller may get empty or partial
    // output back.
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    return result.standardOutput;
  }

  // The name matters here beyond finding the file: the dump's first line repeats it, as in "#
  // WP.DAT: ...".
  std::string dump(const std::string& bytes, const std::string& name) {
    writeFile(dir_.file(name), bytes);
    ProgramResult result = wp({"dump", name});
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    return result.standardOutput;
  }

  BbsDirectory dir_;
};

TEST_F(KorvanWpTest, MakeOfADumpGivesTheSameBytes) {
  std::string made = make(kSampleText, "wp.txt");
  // Fatal, because the substr calls below throw if the output is too short. With 272-byte records
  // this is 5 * 272 + 150 = 1510, the size the dump reports.
  ASSERT_EQ(made.size(), 5 * kRecord + 150);
  EXPECT_EQ(made.substr(2, 2), "X\xC8");  // record 1: type X, status 200
  // A text field is a length byte followed by its characters: 4 at offset 9, then R1TO. Record 2
  // holds the same field at 272 + 9 = 281.
  EXPECT_EQ(made.substr(9, 5), "\x04R1TO");
  EXPECT_EQ(made.substr(kRecord + 9, 6), "\x05Q1AAA");

  std::string dumped = dump(made, "WP.DAT");
  EXPECT_TRUE(
      dumped.starts_with("# WP.DAT: 1510 bytes, 5 whole records and "
                         "a part-record of 150 bytes\n"))
      << dumped;
  // The length byte says 200 although only six characters are shown, so the dump has to state it
  // separately for the round trip to restore it. The quote, the backslash and byte FF come out as
  // hex escapes inside the quoted text.
  EXPECT_NE(dumped.find("at-length=200 at=\"A B\\x22\\x5C\\xFF\""),
            std::string::npos)
      << dumped;
  EXPECT_NE(dumped.find(" size=150\n"), std::string::npos) << dumped;
  std::string remade = make(dumped, "dumped.txt");
  EXPECT_EQ(remade, made);
  // The two dumps may differ only in the file name, so the comparison takes the first one from its
  // first colon onward.
  EXPECT_EQ(dump(remade, "WP2.DAT"),
            "# WP2.DAT" + dumped.substr(dumped.find(':')));
}

TEST_F(KorvanWpTest, MakeReadsStandardInputWhenNoTextIsNamed) {
  // The runner gives the program /dev/null as its standard input.
  ProgramResult result = wp({"make"});
  // Empty input is a valid text of zero records, not an error.
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, "");
}

TEST_F(KorvanWpTest, MalformedLineIsNamedAndNothingIsWritten) {
  struct {
    const char* name;
    std::string text;
    const char* where;
  } cases[] = {
      {"bad status on line 3", "type=U\n# c\ntype=U status=300\ntype=B\n",
       "wp.txt, line 3: "},
      {"unknown field on line 1", "call=Q1AAA\n", "wp.txt, line 1: "},
      {"part-record before the last record on line 2",
       "type=U\ntype=U size=100\ntype=U\n", "wp.txt, line 2: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir_.file("wp.txt"), c.text);
    ProgramResult result = wp({"make", "wp.txt"});
    EXPECT_NE(result.exitCode, 0);
    // Lines before the bad one may be valid, so output has to be held back until the whole text
    // has been accepted.
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.standardError.find(c.where), std::string::npos)
        << result.standardError;
  }
}

TEST_F(KorvanWpTest, MissingFilesAndBadArgumentsFail) {
  std::filesystem::create_directory(dir_.file("SUB"));
  // Each message is a fragment to be found in standard error. Zero is refused for --keys, while
  // --records accepts it, as the gen test shows.
  struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"make", "none.txt"}, "cannot read none.txt"},
      {{"make", "SUB"}, "cannot read SUB"},
      {{"dump", "NONE.DAT"}, "cannot open NONE.DAT"},
      {{"dump", "SUB"}, "cannot open SUB: not a regular file"},
      {{"dump"}, "dump takes one FILE"},
      {{"gen"}, "--records N is needed"},
      {{"gen", "--records", "x"}, "--records takes a whole number"},
      {{"gen", "--records", "10", "--keys", "0"}, "--keys takes a whole"},
      {{"gen", "--records"}, "--records needs a number"},
      {{"gen", "--size", "1"}, "unknown option --size"},
      {{"frob"}, "unknown command frob"},
      {{}, "Usage: korvan-wp"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    SCOPED_TRACE("korvan-wp " + line);
    ProgramResult result = wp(c.arguments);
    // Checked apart from the exit code so that a crash is not taken for an orderly refusal.
    EXPECT_EQ(result.signal, 0) << "it must fail, not crash";
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.standardError.find(c.message), std::string::npos)
        << result.standardError;
  }
}

TEST_F(KorvanWpTest, HelpDescribesTheTextFormAndVersionNamesTheTool) {
  ProgramResult help = wp({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.standardOutput.find("Usage: korvan-wp make"),
            std::string::npos);
  EXPECT_NE(help.standardOutput.find("at-length=N"), std::string::npos);
  EXPECT_NE(help.standardOutput.find("size=N"), std::string::npos);
  ProgramResult version = wp({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Only the frame around the version number is checked, so a new version leaves this test alone.
  EXPECT_TRUE(version.standardOutput.starts_with("korvan-wp "));
  EXPECT_TRUE(version.standardOutput.ends_with("\n"));
}

TEST_F(KorvanWpTest, GenGivesTheSameBytesForTheSameSeed) {
  auto gen = [&](const std::string& seed) {
    ProgramResult result =
        wp({"gen", "--records", "3000", "--seed", seed, "--keys", "50"});
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    return result.standardOutput;
  };
  std::string first = gen("7");
  // 3000 records of 272 bytes are 816000 bytes, with no header or trailer.
  EXPECT_EQ(first.size(), 3000 * kRecord);
  EXPECT_EQ(gen("7"), first);
  EXPECT_NE(gen("8"), first);
  // Only the fields the search reads are set, so a dump makes it again.
  EXPECT_EQ(make(dump(first, "GEN.DAT"), "gen.txt"), first);

  // Zero records is a valid request that gives an empty file.
  ProgramResult none = wp({"gen", "--records", "0"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.standardOutput, "");
}

// The AT listing of a plain reading of the records, from the last whole
// record down to record 2 (the files here have whole records only).
std::string expectedAtListing(const std::string& file,
                              const std::string& callSign) {
  // The map keeps the keys sorted, which is the order the entries are handed to the table.
  std::map<std::string, int> tallies;
  // Records count from 1, so record n starts at (n - 1) * 272, and record 1 is left out. A file of
  // fewer than two records gives no entries.
  for (std::size_t n = file.size() / kRecord; n >= 2; --n) {
    std::string record = file.substr((n - 1) * kRecord, kRecord);
    // Status 33 still counts and 34 does not. Without the cast, a status of 200 would be negative
    // where char is signed and would slip through.
    if (static_cast<unsigned char>(record[3]) > 33) continue;
    // The length byte at offset 16 can claim more than the field holds: 200 is cut to 10, so the
    // text read is at most bytes 17 to 26.
    std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(record[16]), 10);
    std::string key = testing::listingKey(record.substr(17, length));
    // An address whose key equals that of an empty text is blank and is not tallied.
    if (key != testing::listingKey("")) ++tallies[key];
  }
  std::vector<std::string> entries;
  for (const auto& [key, tally] : tallies) {
    entries.push_back(key + std::to_string(tally));
  }
  // The total is the number of different addresses, not of records.
  return testing::listingTable(entries) + callSign + ", Korvan Found  " +
         std::to_string(tallies.size()) + "  current AT addresses as listed " +
         kCrLf;
}

TEST_F(KorvanWpTest, GeneratedFileIsSearchedByKorvan) {
  ProgramResult gen =
      wp({"gen", "--records", "20000", "--seed", "3", "--keys", "120"});
  ASSERT_EQ(gen.exitCode, 0) << gen.standardError;
  writeFile(dir_.file("WP.DAT"), gen.standardOutput);
  dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
  ProgramResult korvan = dir_.korvan("@U7 <Q9ZZZ> *AT");
  EXPECT_EQ(korvan.exitCode, 0);
  ASSERT_TRUE(fileExists(dir_.file("U7.OUT"))) << korvan.standardError;
  std::string listing = readFile(dir_.file("U7.OUT"));
  // The expected listing is worked out from the same generated bytes, so this compares korvan with
  // an independent reading of them.
  EXPECT_EQ(listing, expectedAtListing(gen.standardOutput, "Q9ZZZ"));
  // A fixed number as well, since the comparison above would also hold if the generator produced
  // too few addresses.
  EXPECT_NE(listing.find("Found  120  current"), std::string::npos)
      << "every one of the 120 addresses turns up in 20000 records";
}

TEST_F(KorvanWpTest, OutputFileIsReplacedOnlyByARunThatSucceeds) {
  writeFile(dir_.file("WP.DAT"), "the old file");
  // The first line is valid, so the run fails only after it has accepted a record.
  writeFile(dir_.file("bad.txt"), "type=U\ntype=U status=300\n");
  writeFile(dir_.file("good.txt"), "type=U to=Q1AAA at=Q2BBS\n");
  ProgramResult failed = wp({"make", "-o", "WP.DAT", "bad.txt"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.standardError.find("bad.txt, line 2: "), std::string::npos)
      << failed.standardError;
  EXPECT_EQ(readFile(dir_.file("WP.DAT")), "the old file");

  ProgramResult made = wp({"make", "-o", "WP.DAT", "good.txt"});
  EXPECT_EQ(made.exitCode, 0) << made.standardError;
  EXPECT_EQ(made.standardOutput, "");
  // Writing with -o must give the same bytes as standard output does for the same text.
  EXPECT_EQ(readFile(dir_.file("WP.DAT")),
            make(readFile(dir_.file("good.txt")), "again.txt"));

  ProgramResult gen = wp({"gen", "--records", "500", "-o", "GEN.DAT"});
  EXPECT_EQ(gen.exitCode, 0) << gen.standardError;
  // Neither run names a seed, so this also requires the default seed to be the same from run to
  // run.
  EXPECT_EQ(readFile(dir_.file("GEN.DAT")),
            wp({"gen", "--records", "500"}).standardOutput);

  std::filesystem::create_directory(dir_.file("SUB"));
  ProgramResult intoDirectory = wp({"gen", "--records", "5", "-o", "SUB"});
  EXPECT_EQ(intoDirectory.exitCode, 1);
  EXPECT_NE(intoDirectory.standardError.find("cannot write SUB: it is a "
                                             "directory"),
            std::string::npos);
  // Done last so that it covers the failed runs as well as the successful ones.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("."))
        << "a temporary file left behind: " << entry.path();
  }
}

TEST_F(KorvanWpTest, MalformedLineIsEchoedWithItsControlBytesEscaped) {
  // Sent raw, these bytes would act on a terminal: ESC [2J clears the screen and 07 rings the
  // bell. Both lines are malformed, but only the first is reported.
  writeFile(dir_.file("wp.txt"), "type=U \x1b[2J\x07\x9b\nca\x1bll=1\n");
  ProgramResult result = wp({"make", "wp.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError,
            testing::hostText("korvan-wp: wp.txt, line 1: expected name=value, "
                              "found \"\\x1B[2J\\x07\\x9B\"; nothing was "
                              "written\n"));
  // The second line now stands alone, because the earlier run stopped before it. It has an equals
  // sign, so it reaches the field-name message, which must escape the name too.
  writeFile(dir_.file("wp.txt"), "ca\x1bll=1\n");
  result = wp({"make", "wp.txt"});
  EXPECT_NE(result.standardError.find("unknown field \"ca\\x1Bll\""),
            std::string::npos)
      << result.standardError;
}

TEST_F(KorvanWpTest,
       DumpSaysAFileIsMissingAndWarnsOfOneThatCannotBeWhitePages) {
  ProgramResult missing = wp({"dump", "NONE.DAT"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(
      missing.standardError,
      testing::hostText("korvan-wp: cannot open NONE.DAT: it is missing\n"));

  const std::string warning =
      "warning: WP.SYS does not look like a "
      "white-pages file";
  // The sizes decide the cases: 1000 is three records and 184 stray bytes, 300 is one record and
  // 28, and 544 is exactly two, which passes whatever the bytes are. The last is 2 * 272 + 100 =
  // 644, a real part-record that must not warn.
  struct Case {
    const char* name;
    std::string bytes;
    bool warns;
  } cases[] = {
      {"a host's own file", std::string(1000, '\x01'), true},
      {"too short for a record 2", std::string(300, 'x'), true},
      {"whole records of anything", std::string(2 * kRecord, '\x01'), false},
      {"records and a part-record",
       make("type=U to=Q1AAA at=Q2BBS\ntype=U to=Q1BBB\ntype=B size=100\n",
            "wp.txt"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir_.file("WP.SYS"), c.bytes);
    ProgramResult result = wp({"dump", "WP.SYS"});
    // The warning is advice only, so the run still succeeds.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError.find(warning) != std::string::npos, c.warns)
        << result.standardError;
    EXPECT_TRUE(result.standardOutput.starts_with(
        "# WP.SYS: " + std::to_string(c.bytes.size()) + " bytes"))
        << "it dumps all the same";
  }
}

}  // namespace
}  // namespace korvan
