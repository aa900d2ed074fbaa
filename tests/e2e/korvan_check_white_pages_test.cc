// korvan --check with a host's own white-pages file named on line 2, as a
// sysop who copied the host's path there meets it: the line that says what
// the file is and which korvan-wp import makes Korvan's, and each finding
// once.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "e2e/check_directory.h"
#include "importers/fbb_wp_format.h"
#include "support/program_runner.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::hostText;
using testing::KorvanCheckTest;
using testing::ProgramResult;
using testing::snapshot;
using testing::writeFile;

// FBB records of the layout: call sign, name, the rest as FBB leaves it for
// an entry taken from a bulletin (home BBS, zip, dates).
std::string fbbFile(const fbb::WpLayout& layout, int records) {
  std::string file;
  for (int i = 0; i < records; ++i) {
    // The record starts as NUL bytes, so what no field covers stays NUL. Each replace below swaps
    // as many bytes as it puts in, which keeps the record at recordSize and the later offsets
    // right.
    std::string record(layout.recordSize, '\0');
    // The last letter follows the index: record 0 is Q1AA, record 4 is Q1AE.
    std::string call = "Q1A" + std::string(1, static_cast<char>('A' + i));
    record.replace(layout.callsign.offset, call.size(), call);
    record.replace(layout.name.offset, 4, "Alma");
    // The width comes from the layout as the offsets do, so one function can write files of both
    // record sizes.
    fbb::putLittleEndian(record.data(), layout.lastModified, layout.longWidth,
                         1703412000 + i);
    std::string home = "Q2BBS.#23.GBR.EU";
    record.replace(layout.firstHomeBbs.offset, home.size(), home);
    record.replace(layout.firstZip.offset, 5, "11111");
    record.replace(layout.firstQth.offset, 9, "Alicetown");
    file += record;
  }
  return file;
}

// The finding with the file's name as the check shows it in its command:
// the name found on a POSIX host, the name as configured (upper case) on
// Windows.
std::string shown(std::string finding, const std::string& name) {
  if (testing::hostFacts().pathSeparator != "\\") return finding;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  // Only the name just before " and name" is the command's input file. In "-o WP.DAT wp.sys and
  // name WP.DAT" that is wp.sys, and the output name on either side of it is left alone.
  std::size_t at = finding.find(" " + name + " and name");
  // A finding without an import command has no such place and is returned unchanged. The +1 steps
  // over the space that was part of the search.
  if (at != std::string::npos) finding.replace(at + 1, name.size(), upper);
  return finding;
}

// Lines that a check printed more than once.
std::string repeatedLines(const std::string& output) {
  std::istringstream lines(output);
  std::set<std::string> seen;
  std::string repeated;
  for (std::string line; std::getline(lines, line);) {
    // insert reports false for a line already in the set. A line printed three times is therefore
    // listed twice, and blank lines count like others.
    if (!seen.insert(line).second) repeated += line + "\n";
  }
  return repeated;
}

TEST_F(KorvanCheckTest, AHostsOwnFileAsWhitePagesNamesTheImportThatMakesOurs) {
  // Korvan's records with length bytes a host never writes, in every record.
  std::string garbled = testing::whitePagesFile(
      {{'U', 0, "Q1ABC", "Q1BBS"}, {'U', 0, "Q2ABC", "Q1BBS"}});
  // Starts at the second record, because the check judges records 2 on. The file has 816 bytes, so
  // the loop runs at 272 and 544: two length bytes in each of two records make the 4 that the
  // finding counts.
  for (std::size_t at = 272; at < garbled.size(); at += 272) {
    garbled[at + 9] = 'E';
    garbled[at + 16] = '!';
  }
  // The sizes matter. 136 records of 194 bytes are 26384 bytes, which is also 97 times 272, so the
  // length alone cannot give that file away. The last case has 272 + 300 = 572 bytes: two whole
  // records and 28 bytes over, hence "1 of 1 records 2 on" and no whole number. Where the file is
  // itself called WP.DAT, the command must name another output, KORVANWP.DAT, or the import would
  // write over its own input.
  struct Case {
    const char* name;
    const char* file;  // line 2 and 3
    std::string bytes;
    std::string finding;  // the end of the PROBLEM line
  } cases[] = {
      {"64-bit FBB's wp.sys", "wp.sys", fbbFile(fbb::kLayout202, 5),
       "is FBB's WP.SYS (records of 202 bytes, not 272), not Korvan's white "
       "pages of 272-byte records: users would get NUL bytes and garbage; "
       "make Korvan's with korvan-wp import --from fbb -o WP.DAT wp.sys and "
       "name WP.DAT on line 2"},
      {"DOS FBB's WP.SYS, 136 records: a whole number of 272-byte ones too",
       "WP.SYS", fbbFile(fbb::kLayout194, 136),
       "is FBB's WP.SYS (records of 194 bytes, not 272), not Korvan's white "
       "pages of 272-byte records: users would get NUL bytes and garbage; "
       "make Korvan's with korvan-wp import --from fbb -o WP.DAT WP.SYS and "
       "name WP.DAT on line 2"},
      {"FBB's file copied in as WP.DAT", "WP.DAT", fbbFile(fbb::kLayout202, 3),
       "korvan-wp import --from fbb -o KORVANWP.DAT WP.DAT and name "
       "KORVANWP.DAT on line 2"},
      {"LinBPQ's WP.cfg", "WP.cfg",
       "WP :\n{\n  R0 : { c = \"\"; };\n  R1 : { c = \"Q1ABC\"; n = \"Alma\"; "
       "T = 85; h = \"Q2BBS.#23.GBR.EU\"; ls = 1766000000L; };\n};\n",
       "is libconfig text, as LinBPQ's WP.cfg, not Korvan's white pages of "
       "272-byte records: users would get NUL bytes and garbage; make "
       "Korvan's with korvan-wp import --from bpq -o WP.DAT WP.cfg and name "
       "WP.DAT on line 2"},
      {"a WP Update bulletin", "wpupdate.txt",
       "R:231224/1005Z 1235@Q9BBS.#23.GBR.EU\r\n"
       "On 231224 Q1AAA/U @ Q2BBS.#23.GBR.EU zip 11111 Alice Alicetown\r\n",
       "is text with \"On \" lines, as a WP Update bulletin, not Korvan's "
       "white pages of 272-byte records: users would get NUL bytes and "
       "garbage; make Korvan's with korvan-wp import --from bulletin -o "
       "WP.DAT wpupdate.txt and name WP.DAT on line 2"},
      {"JNOS's wpages", "wpages",
       "q1abc@q2bbs.#23.gbr.eu 1703412000\nq1abd@q2bbs 1703412001\n",
       "korvan-wp import --from jnos -o WP.DAT wpages and name WP.DAT on "
       "line 2"},
      {"some other text", "notes.txt", "Q1ABC at Q1BBS\nQ2ABC at Q1BBS\n",
       "is text, not Korvan's white pages of 272-byte records: "
       "users would get NUL bytes and garbage; korvan-wp make writes records "
       "from their text form"},
      {"records whose length bytes no host writes", "WP.DAT", garbled,
       "white-pages bytes: 2 of 2 records 2 on hold bytes no host writes (4 "
       "length bytes beyond their areas): this is no white-pages file of "
       "Korvan's form, and users would get garbage; if it is a host's own "
       "file, make Korvan's with korvan-wp import --from fbb, bpq, bulletin "
       "or jnos -o KORVANWP.DAT WP.DAT and name KORVANWP.DAT on line 2"},
      {"a length that is no whole number, and odd type bytes", "WP.BIN",
       garbled.substr(0, 272) + std::string(300, '\x01'),
       "white-pages bytes: 1 of 1 records 2 on hold bytes no host writes (1 "
       "type byte that is no letter or digit) and the length is no whole "
       "number of 272-byte records: this is no white-pages file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.writeConfiguration(".\\", c.file, c.file, "sysop note");
    writeFile(dir_.file("KORVAN.REP"), "Help line\r\n");
    writeFile(dir_.file(c.file), c.bytes);
    std::map<std::string, std::string> before = snapshot(dir_.path());
    ProgramResult result = dir_.korvanWithArguments({"--check"});
    EXPECT_EQ(result.exitCode, 1);
    // The finding is only part of its line, so the PROBLEM mark is looked for separately below, at
    // the start of a line.
    EXPECT_NE(result.standardOutput.find(hostText(shown(c.finding, c.file))),
              std::string::npos)
        << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("\nPROBLEM  "), std::string::npos);
    // A search for the finding would pass even if it came twice, so repeats are looked for over
    // the whole output.
    EXPECT_EQ(repeatedLines(result.standardOutput), "");
    EXPECT_EQ(snapshot(dir_.path()), before) << "the check changed something";
    // Two cases use names that differ only in case, wp.sys and WP.SYS. A file left over from the
    // first could be taken for the second's.
    std::filesystem::remove(dir_.file(c.file));
  }
}

TEST_F(KorvanCheckTest, KorvansOwnWhitePagesAreNoHostsFile) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* line;  // a line of the output
  } cases[] = {
      {"empty", "",
       "WARNING  white-pages records: 0 records of 272 bytes (record 1 is "
       "never listed), 0 of records 2 on current (status 33 or below): every "
       "listing says Found 0"},
      {"records of every status, one type a digit",
       testing::whitePagesFile({{'U', 0, "Q1ABC", "Q1BBS"},
                                {'1', 255, "Q2ABC", "Q1BBS"},
                                {'b', 34, "Q3ABC", "Q1BBS"}}),
       "ok       white-pages records: 4 records of 272 bytes (record 1 is "
       "never listed), 1 of records 2 on current (status 33 or below)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeWorkingDirectory();
    writeFile(dir_.file("WP.DAT"), c.bytes);
    ProgramResult result = dir_.korvanWithArguments({"--check"});
    EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find(hostText(c.line)), std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(result.standardOutput.find("white-pages bytes"),
              std::string::npos);
  }
}

// White pages with nothing to list, as the sysop meets them: never filled
// after --init, holding only record 1, or removed by mistake and made again
// empty by the next request. The check warns and names the import; a run
// still works, so the exit code stays 0.
TEST_F(KorvanCheckTest, EmptyOrLostWhitePagesAreAWarningThatNamesTheImport) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nothing: removed, then a request
    const char* records;
  } cases[] = {
      {"empty", "", "0 records"},
      {"record 1 alone", testing::whitePagesFile({}), "1 records"},
      {"removed, then made again by a request", std::nullopt, "0 records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeWorkingDirectory();
    if (c.bytes) {
      writeFile(dir_.file("WP.DAT"), *c.bytes);
    } else {
      std::filesystem::remove(dir_.file("WP.DAT"));
      dir_.korvan("@U7 <Q1ABC> *AT");
      ASSERT_TRUE(std::filesystem::exists(dir_.file("WP.DAT")));
    }
    ProgramResult result = dir_.korvanWithArguments({"--check"});
    EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
    const std::string& output = result.standardOutput;
    std::size_t at =
        output.find(std::string("\nWARNING  white-pages records: ") +
                    c.records + " of 272 bytes");
    ASSERT_NE(at, std::string::npos) << output;
    std::string line = output.substr(at + 1, output.find('\n', at + 1) - at);
    EXPECT_NE(line.find("every listing says Found 0"), std::string::npos);
    EXPECT_NE(line.find("korvan-wp import --from fbb, bpq, bulletin or jnos "
                        "-o "),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("WP.DAT FILE"), std::string::npos) << line;
    EXPECT_EQ(output.find("ok       white-pages records"), std::string::npos);
  }
}

}  // namespace
}  // namespace korvan
