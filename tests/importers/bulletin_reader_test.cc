// WP Update bulletins: every field of a white-pages line, "?" in each, the
// types, the century of the year, the lines that are passed over, and files
// that are not text.
#include "importers/bulletin_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "importers/civil_date.h"
#include "importers/recording_sink.h"

namespace korvan {
namespace {

using testing::RecordedEntry;
using testing::RecordingSink;

RecordingSink read(const std::string& text) {
  std::istringstream in(text);
  RecordingSink sink;
  readBulletins(in, sink);
  return sink;
}

std::int64_t midnight(const char* date) {
  return *dayFromIsoDate(date) * kSecondsPerDay;
}

TEST(BulletinReaderTest, WhitePagesLinesAndTheirFields) {
  struct Case {
    const char* line;
    RecordedEntry entry;
  } cases[] = {
      {"On 231224 Q1AAA/U @ Q2BBS.#23.GBR.EU zip 11111 Alice Alicetown",
       {"Q1AAA", "Q2BBS.#23.GBR.EU", EntryKind::kUser, midnight("2023-12-24")}},
      {"On 231224 Q1AAA/G @ Q2BBS zip 11111 Alice Alicetown",
       {"Q1AAA", "Q2BBS", EntryKind::kGuessed, midnight("2023-12-24")}},
      {"On 231224 Q2BBS/I @ Q2BBS zip ? ? ?",
       {"Q2BBS", "Q2BBS", EntryKind::kBbs, midnight("2023-12-24")}},
      {"On 231224 Q1AAA @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kGuessed, midnight("2023-12-24")}},
      {"On 991231 Q1AAA/U @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, midnight("1999-12-31")}},
      {"On 800101 Q1AAA/U @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, midnight("1980-01-01")}},
      {"On 791231 Q1AAA/U @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, midnight("2079-12-31")}},
      {"On ? Q1AAA/U @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, std::nullopt}},
      {"On 231224 ?/U @ Q2BBS zip 1 A B",
       {"", "Q2BBS", EntryKind::kUser, midnight("2023-12-24")}},
      {"On 231224 Q1AAA/? @ ? zip ? ? ?",
       {"Q1AAA", "?", EntryKind::kGuessed, midnight("2023-12-24")}},
      {"On 231224 Q1AAA/U @ Q2BBS zip 11111",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, midnight("2023-12-24")}},
      {"  On\t231224  Q1AAA/U @ Q2BBS zip 1 A  B\r",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, midnight("2023-12-24")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RecordingSink sink = read(std::string(c.line) + "\n");
    EXPECT_TRUE(sink.problems.empty()) << sink.problems[0];
    EXPECT_EQ(sink.entries, std::vector<RecordedEntry>{c.entry});
  }
}

TEST(BulletinReaderTest, EveryOtherLineOfAMessageIsPassedOver) {
  RecordingSink sink = read(
      "SB WP @ WW < Q8BBS\r\n"
      "WP Update\r\n"
      "R:231224/1005Z 1235@Q9BBS.#23.GBR.EU\r\n"
      "\r\n"
      "On the air tonight @ 8 pm\r\n"
      "On 231224 Q1AAA/U @ Q2BBS zip 1 A B\r\n"
      "/EX\r\n"
      "\x1a");
  EXPECT_TRUE(sink.problems.empty());
  ASSERT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(sink.entries[0].call, "Q1AAA");
}

TEST(BulletinReaderTest, MalformedWhitePagesLinesAreReportedByNumber) {
  RecordingSink sink = read(
      "On 231224 Q1AAA/U @ Q2BBS zip 1 A B\n"
      "On 231324 Q1BBB/U @ Q2BBS zip 1 A B\n"
      "On 2312 Q1CCC/U @ Q2BBS zip 1 A B\n"
      "On 231224 Q1DDD/X @ Q2BBS zip 1 A B\n"
      "On 231224 Q1EEE/U @ Q2BBS\n"
      "On 231224 Q1FFF/U @ Q2BBS postcode 1 A B\n");
  EXPECT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(
      sink.problems,
      (std::vector<std::string>{
          "line 2: the date is not YYMMDD", "line 3: the date is not YYMMDD",
          "line 4: the type after the call sign is not U, G or I",
          "line 5: expected \"On YYMMDD CALL/T @ HOMEBBS zip ZIP NAME "
          "QTH\"",
          "line 6: expected \"On YYMMDD CALL/T @ HOMEBBS zip ZIP NAME "
          "QTH\""}));
}

TEST(BulletinReaderTest, BinaryBytesRefuseTheFile) {
  for (char byte : {'\0', '\x01', '\x7f'}) {
    SCOPED_TRACE(static_cast<int>(byte));
    std::string text = "On 231224 Q1AAA/U @ Q2BBS zip 1 A B\nR:2312";
    text += byte;
    text += "\n";
    try {
      read(text);
      ADD_FAILURE() << "read without an error";
    } catch (const ImportError& e) {
      EXPECT_NE(std::string(e.what()).find("line 2 holds the binary byte"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(BulletinReaderTest, LinesLongerThanABlockAndALastLineWithoutItsEnd) {
  std::string text(200000, 'x');
  text += "\nOn 231224 Q1AAA/U @ Q2BBS zip 1 A B";
  RecordingSink sink = read(text);
  ASSERT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(sink.entries[0].call, "Q1AAA");
}

}  // namespace
}  // namespace korvan
