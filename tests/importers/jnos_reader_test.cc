// JNOS's wpages: "call@bbs", blanks and the Unix time, in any case.
#include "importers/jnos_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "importers/recording_sink.h"

namespace korvan {
namespace {

using testing::RecordedEntry;
using testing::RecordingSink;

// Malformed lines leave the status ok and are found in sink.problems; only a file refused as a
// whole fails the check here.
RecordingSink read(const std::string& text) {
  std::istringstream in(text);
  RecordingSink sink;
  Status status = readJnosWhitePages(in, sink);
  EXPECT_TRUE(status.isOk()) << status.words();
  return sink;
}

// Call and home BBS are handed over as written, with their case and a suffix such as "-2". Lines
// that are empty or all blanks are skipped without a report. A time of 0 stays a known time of 0,
// not a missing one, and every entry is kUser, since the lines carry no type.
TEST(JnosReaderTest, EntriesOneALine) {
  RecordingSink sink = read(
      "q1abc@q2bbs.#23.gbr.eu 1766000000\n"
      "Q1DEF@Q3BBS\t\t1765000000  \r\n"
      "\n"
      "   \n"
      "q1ghi-2@Q2BBS 0\n");
  EXPECT_TRUE(sink.problems.empty());
  EXPECT_EQ(sink.entries,
            (std::vector<RecordedEntry>{
                {"q1abc", "q2bbs.#23.gbr.eu", EntryKind::kUser, 1766000000},
                {"Q1DEF", "Q3BBS", EntryKind::kUser, 1765000000},
                {"q1ghi-2", "Q2BBS", EntryKind::kUser, 0}}));
}

TEST(JnosReaderTest, MalformedLinesAreReportedByNumber) {
  RecordingSink sink = read(
      "q1abc 1766000000\n"
      "q1abc@q2bbs\n"
      "q1abc@q2bbs yesterday\n"
      "q1abc@q2bbs 17660000000000000000000\n"
      "q1abc@q2bbs 1766000000\n");
  EXPECT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(sink.problems,
            (std::vector<std::string>{
                "line 1: expected \"call@bbs\", blanks and the Unix time",
                "line 2: expected \"call@bbs\", blanks and the Unix time",
                "line 3: the time is not a whole number of seconds",
                "line 4: the time is not a whole number of seconds"}));
}

// "w1abc@w1xyzbb" fills all 13 places, so a single blank parts it from the time. The cut home BBS
// is handed over as it stands.
TEST(JnosReaderTest, FixedLinesAsJnosWritesThemWithAnyLineEnd) {
  // "%-13s %-14ld": call@bbs cut to 13 and at the first dot, the time
  // padded with blanks.
  const std::string lines[] = {"Q1ABC@Q2BBS   1766000000    ",
                               "w1abc@w1xyzbb 1765000000    "};
  for (const char* end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(static_cast<int>(end[0]));
    RecordingSink sink = read(lines[0] + end + lines[1] + end);
    EXPECT_TRUE(sink.problems.empty());
    EXPECT_EQ(sink.entries,
              (std::vector<RecordedEntry>{
                  {"Q1ABC", "Q2BBS", EntryKind::kUser, 1766000000},
                  {"w1abc", "w1xyzbb", EntryKind::kUser, 1765000000}}));
  }
}

TEST(JnosReaderTest, ALineWithAStrayControlByteIsNamed) {
  RecordingSink sink = read(
      "q1abc@q2bbs 1766000000\r"
      "q1e\x07vl@q2bbs 1766000000\r"
      "q1def@q2bbs 1766000000\r");
  EXPECT_EQ(
      sink.problems,
      (std::vector<std::string>{"line 2: it holds the control byte 07h"}));
  EXPECT_EQ(sink.entries.size(), 2u);
}

TEST(JnosReaderTest, BinaryFileIsRefused) {
  // The length is given because the text holds NULs, at which a plain string literal would end: 14
  // bytes of a good line and 3 NULs make 17. Those three are enough for the whole file to be
  // refused.
  std::istringstream in(std::string("q1abc@q2bbs 1\n\0\0\0", 17));
  RecordingSink sink;
  Status status = readJnosWhitePages(in, sink);
  EXPECT_NE(status.words().find("this is not a text file"), std::string::npos)
      << status.words();
}

}  // namespace
}  // namespace korvan
