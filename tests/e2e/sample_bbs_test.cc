// The sample BBS directory shipped in examples/: its white-pages file is the
// one its text form makes, its DOS text files keep CR LF, and the request of
// examples/try-request.sh is answered with a well-formed listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/bbs_files.h"
#include "support/listing_layout.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::builtProgram;
using testing::kCrLf;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TempDir;

const std::string kExamples = std::string(KORVAN_SOURCE_DIR) + "/examples";
const std::string kSampleBbs = kExamples + "/bbs";
// The listing's layout read independently of the search's own constants.
constexpr std::size_t kKeyWidth = testing::kListingKeyWidth;
constexpr std::size_t kCellWidth = testing::kListingCellWidth;
constexpr std::size_t kCellsPerLine = testing::kListingCellsPerLine;
constexpr int kHighestCurrentStatus = 33;

// The fields of one line of the text form; the sample writes every value
// without quotes, so a field is the text between blanks.
using TextRecord = std::map<std::string, std::string>;

std::vector<TextRecord> sampleTextRecords() {
  std::istringstream text(readFile(kSampleBbs + "/wp.txt"));
  std::vector<TextRecord> records;
  for (std::string line; std::getline(text, line);) {
    if (line.empty() || line[0] == '#') continue;
    TextRecord record;
    std::istringstream fields(line);
    for (std::string field; fields >> field;) {
      std::size_t equals = field.find('=');
      record[field.substr(0, equals)] = field.substr(equals + 1);
    }
    records.push_back(record);
  }
  return records;
}

bool isCurrent(const TextRecord& record) {
  auto status = record.find("status");
  return status == record.end() ||
         std::stoi(status->second) <= kHighestCurrentStatus;
}

// What an AT listing of every type should count: the current records after
// record 1, by their AT address cut or padded to the key width.
std::map<std::string, int> expectedAtTallies() {
  std::vector<TextRecord> records = sampleTextRecords();
  std::map<std::string, int> tallies;
  for (std::size_t i = 1; i < records.size(); ++i) {
    std::string key =
        (records[i]["at"] + std::string(kKeyWidth, ' ')).substr(0, kKeyWidth);
    if (isCurrent(records[i]) && key != std::string(kKeyWidth, ' ')) {
      ++tallies[key];
    }
  }
  return tallies;
}

// The lines of a DOS text, each without its CR LF; fails the test when a
// line end is anything else.
std::vector<std::string> dosLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(kCrLf, at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text ends without CR LF: " << text.substr(at);
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + kCrLf.size();
  }
  return lines;
}

struct Cell {
  std::string key;
  int tally = 0;
};

// One line of the listing table: whole cells of 13 bytes, each the key, the
// tally's digits and blanks.
std::vector<Cell> tableCells(const std::string& line) {
  std::vector<Cell> cells;
  EXPECT_EQ(line.size() % kCellWidth, 0u) << "line: " << line;
  for (std::size_t at = 0; at + kCellWidth <= line.size(); at += kCellWidth) {
    std::string cell = line.substr(at, kCellWidth);
    std::string digits = cell.substr(kKeyWidth);
    digits.erase(digits.find_last_not_of(' ') + 1);
    EXPECT_FALSE(digits.empty()) << "cell: " << cell;
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos)
        << "cell: " << cell;
    if (digits.empty()) continue;
    cells.push_back({cell.substr(0, kKeyWidth), std::stoi(digits)});
  }
  return cells;
}

TEST(SampleBbsTest, CommittedWhitePagesFileIsTheOneItsTextMakes) {
  ProgramResult made = runProgram(builtProgram("korvan-wp"),
                                  {"make", kSampleBbs + "/wp.txt"}, {});
  ASSERT_EQ(made.exitCode, 0) << made.standardError;
  std::string committed = readFile(kSampleBbs + "/WP.DAT");
  // Compared by size and first differing byte: the files are binary.
  auto differ =
      std::mismatch(committed.begin(), committed.end(),
                    made.standardOutput.begin(), made.standardOutput.end());
  EXPECT_EQ(committed.size(), made.standardOutput.size());
  EXPECT_TRUE(differ.first == committed.end())
      << "first difference at byte " << (differ.first - committed.begin())
      << "; remake examples/bbs/WP.DAT with korvan-wp make wp.txt";
}

TEST(SampleBbsTest, DosTextFilesKeepCrLfLineEnds) {
  struct {
    const char* name;
    std::size_t lines;  // 0: any number
  } cases[] = {{"KORVAN.CFG", 4}, {"KORVAN.REP", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = readFile(kSampleBbs + "/" + c.name);
    std::vector<std::string> lines = dosLines(text);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find_first_of("\r\n\x1a"), std::string::npos)
          << "line: " << line;
    }
    if (c.lines != 0) {
      EXPECT_EQ(lines.size(), c.lines);
    }
  }
}

// The help a user of korvan-pg, korvan-session or korvan-mail gets for "?":
// the words those adapters take, each on a line of its own, and how to leave
// a conversation; not the WP-prefixed commands of a DOS host.
TEST(SampleBbsTest, HelpFileDescribesTheWordsAdapterUsersType) {
  TempDir bbs;
  testing::writeFile(bbs.file("KORVAN.CFG"),
                     readFile(kSampleBbs + "/KORVAN.CFG"));
  testing::writeFile(bbs.file("KORVAN.REP"),
                     readFile(kSampleBbs + "/KORVAN.REP"));
  ProgramOptions options;
  options.directory = bbs.path().string();
  ASSERT_EQ(runProgram(builtProgram("korvan"), {"@U7 <Q1ABC> *AT ?"}, options)
                .exitCode,
            0);
  std::vector<std::string> lines = dosLines(readFile(bbs.file("U7.OUT")));
  auto lineBeginning = [&](const std::string& start) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(start, 0) == 0;
    });
  };
  struct {
    const char* word;  // as the line that describes it begins
  } words[] = {{"  AT    "}, {"  AT U  "}, {"  TO    "}, {"  TO U  "},
               {"  ?     "}, {"  I     "}, {"  B     "}};
  for (const auto& w : words) {
    EXPECT_EQ(lineBeginning(w.word), 1) << "no line for \"" << w.word << "\"";
  }
  EXPECT_EQ(lineBeginning("  WP "), 0) << "a DOS host's command form";
  std::string text = readFile(kSampleBbs + "/KORVAN.REP");
  for (const char* said : {"WP AT U is AT U", "BYE, Q and QUIT", "PG KORVAN"}) {
    EXPECT_NE(text.find(said), std::string::npos) << said;
  }
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 79u) << line;
  }
}

TEST(SampleBbsTest, TryRequestGivesAWellFormedListing) {
  if (!testing::hostFacts().posixPrograms) {
    GTEST_SKIP() << "try-request.sh is a POSIX shell script";
  }
  TempDir scratch;
  ProgramOptions options;
  options.directory = scratch.path().string();
  options.environment["TMPDIR"] = scratch.path().string();
  options.environment["KORVAN_EMULATOR"] = testing::targetEmulator();
  ProgramResult run = runProgram(
      "/bin/bash",
      {kExamples + "/try-request.sh", KORVAN_BUILD_DIR, "@U7 <Q1ABC> *AT"},
      options);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardError.find("ERROR.LOG"), std::string::npos)
      << run.standardError;
  ASSERT_NE(run.standardError.find("--- U7.OUT"), std::string::npos)
      << run.standardError;

  std::vector<std::string> lines = dosLines(run.standardOutput);
  std::vector<std::string> configuration =
      dosLines(readFile(kSampleBbs + "/KORVAN.CFG"));
  ASSERT_GE(lines.size(), 3u) << run.standardOutput;
  ASSERT_EQ(configuration.size(), 4u);
  EXPECT_EQ(lines.back(), configuration[3]) << "the sysop note ends it";

  std::vector<Cell> cells;
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    SCOPED_TRACE(std::string("table line ").append(std::to_string(i + 1)));
    std::vector<Cell> line = tableCells(lines[i]);
    bool last = i + 3 == lines.size();
    if (last) {
      EXPECT_LT(line.size(), kCellsPerLine) << "a short last line";
    } else {
      EXPECT_EQ(line.size(), kCellsPerLine);
    }
    cells.insert(cells.end(), line.begin(), line.end());
  }
  std::map<std::string, int> listed;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(cells[i - 1].key, cells[i].key) << "sorted, unique";
    }
    listed[cells[i].key] = cells[i].tally;
  }
  EXPECT_EQ(listed, expectedAtTallies());
  EXPECT_EQ(lines[lines.size() - 2], "Q1ABC, Korvan Found  " +
                                         std::to_string(cells.size()) +
                                         "  current AT addresses as listed ");
}

TEST(SampleBbsTest, SampleCallbookNamesEveryUserOfTheSampleWhitePages) {
  std::istringstream text(readFile(kExamples + "/callbook/callbook.txt"));
  std::set<std::string> callSigns;
  for (std::string line; std::getline(text, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string callSign, name;
    fields >> callSign;
    std::getline(fields >> std::ws, name);
    EXPECT_FALSE(name.empty()) << "line: " << line;
    EXPECT_TRUE(callSigns.insert(callSign).second) << "twice: " << callSign;
  }
  for (const TextRecord& record : sampleTextRecords()) {
    auto type = record.find("type");
    if (type == record.end() || (type->second != "U" && type->second != "P")) {
      continue;
    }
    EXPECT_EQ(callSigns.count(record.at("to")), 1u)
        << "no callbook entry for " << record.at("to");
  }
}

}  // namespace
}  // namespace korvan
