// WP Update bulletins: every field of a white-pages line, "?" in each, the
// types, the century of the year, the lines that are passed over, every
// line end, a WP server's reply, stray control bytes, and files that are
// not text.
#include "importers/bulletin_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "importers/civil_date.h"
#include "importers/recording_sink.h"

namespace korvan {
namespace {

using testing::RecordedEntry;
using testing::RecordingSink;

// A malformed line does not fail the read: it goes to sink.problems, so the callers check that
// list themselves. A failed status is noted without ending the test, and the sink comes back with
// whatever was handed over until then.
RecordingSink read(const std::string& text) {
  std::istringstream in(text);
  RecordingSink sink;
  Status status = readBulletins(in, sink);
  EXPECT_TRUE(status.isOk()) << status.words();
  return sink;
}

// Gives the words of a failed read. A read that succeeds gives a fixed text instead, so a test
// looking for a message fails and prints something readable.
std::string refusal(const std::string& text) {
  std::istringstream in(text);
  RecordingSink sink;
  Status status = readBulletins(in, sink);
  return status.isOk() ? "(read without an error)" : status.words();
}

// The date has to be a valid ISO date, because the result is dereferenced without a check.
std::int64_t midnight(const char* date) {
  return *dayFromIsoDate(date) * kSecondsPerDay;
}

// Two-digit years from 80 to 99 belong to the 1900s and 00 to 79 to the 2000s: 800101 is
// 1980-01-01, but 791231 is 2079-12-31. A type that is missing or "?" gives kGuessed. A "?" for
// the date gives no time and a "?" for the call an empty string, while a "?" for the home BBS is
// handed over as it stands. Name and QTH may be missing, and blanks may be doubled, tabs or in
// front of "On".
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
       {"Q2BBS", "Q2BBS", EntryKind::kInformation, midnight("2023-12-24")}},
      {"On 231224 Q1AAA @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kGuessed, midnight("2023-12-24")}},
      {"On 991231 Q1AAA/U @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, midnight("1999-12-31")}},
      {"On 800101 Q1AAA/U @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, midnight("1980-01-01")}},
      {"On 791231 Q1AAA/U @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, midnight("2079-12-31")}},
      {"On 000526 Q1AAA/U @ Q2BBS zip 1 A B",
       {"Q1AAA", "Q2BBS", EntryKind::kUser, midnight("2000-05-26")}},
      {"On 261225 W1ABC/I @ W1XYZ.#ENE.MA.USA.NOAM zip ? ? ?",
       {"W1ABC", "W1XYZ.#ENE.MA.USA.NOAM", EntryKind::kInformation,
        midnight("2026-12-25")}},
      {"On 241028 DBO527 @ DBO527.#SAW.SAA.DEU.EU zip D-29410 Hans Celle",
       {"DBO527", "DBO527.#SAW.SAA.DEU.EU", EntryKind::kGuessed,
        midnight("2024-10-28")}},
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
    // The LF is added here, so the last case, which ends in CR, is read with a CR LF line end.
    RecordingSink sink = read(std::string(c.line) + "\n");
    // The message is evaluated only when the check fails, that is when there is a problem, so
    // problems[0] exists whenever it is read.
    EXPECT_TRUE(sink.problems.empty()) << sink.problems[0];
    EXPECT_EQ(sink.entries, std::vector<RecordedEntry>{c.entry});
  }
}

// "On the air tonight @ 8 pm" begins with "On" and holds an "@", yet it must neither become an
// entry nor be reported as a malformed one. The closing 1Ah stands alone on a last line without an
// end and is passed over too.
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

TEST(BulletinReaderTest, EveryLineEndReadsTheSameEntries) {
  const std::vector<std::string> lines = {
      "SB WP @ WW < Q8BBS",
      "WP Update",
      "R:231224/1005Z 1235@Q9BBS.#23.GBR.EU",
      "",
      "On 231224 Q1AAA/U @ Q2BBS zip 1 A B",
      "On 231225 Q1BBB/G @ Q3BBS zip 2 C D",
      "On 231226 Q1CCC @ Q4BBS zip 3 E F",
      "/EX"};
  // Elements 4 to 6 are the three white-pages lines. Reading them alone, with LF, gives what the
  // whole message must give under every line end, so these indexes have to follow any change to
  // the list.
  std::vector<RecordedEntry> expected =
      read(lines[4] + "\n" + lines[5] + "\n" + lines[6] + "\n").entries;
  // Without this check, a reader that found nothing would give an empty list here and in each case
  // below, and they would all agree.
  ASSERT_EQ(expected.size(), 3u);
  struct Case {
    const char* name;
    std::vector<std::string> ends;  // one a line, in turn
  } cases[] = {
      {"CR alone", {"\r"}},
      {"LF", {"\n"}},
      {"CR LF", {"\r\n"}},
      {"mixed", {"\r", "\n", "\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += lines[i] + c.ends[i % c.ends.size()];
    }
    RecordingSink sink = read(text);
    EXPECT_TRUE(sink.problems.empty());
    EXPECT_EQ(sink.entries, expected);
  }
}

// Without a "/T" after the call both entries are kGuessed. The greeting and the trailer hold "WP @
// Q9BBS" but do not begin with "On", so they are passed over without a report.
TEST(BulletinReaderTest, AWpServerReplyWithoutTypesAndItsTrailer) {
  RecordingSink sink = read(
      "Q1ABC de WP @ Q9BBS\r"
      "\r"
      "On 241028 DBO527 @ DBO527.#SAW.SAA.DEU.EU zip D-29410 Hans Celle\r"
      "On 241027 Q1ABC @ Q2BBS.#23.GBR.EU zip ? ? ?\r"
      "\r"
      "[ From WP @ Q9BBS ]\r");
  EXPECT_TRUE(sink.problems.empty());
  EXPECT_EQ(sink.entries, (std::vector<RecordedEntry>{
                              {"DBO527", "DBO527.#SAW.SAA.DEU.EU",
                               EntryKind::kGuessed, midnight("2024-10-28")},
                              {"Q1ABC", "Q2BBS.#23.GBR.EU", EntryKind::kGuessed,
                               midnight("2024-10-27")}}));
}

TEST(BulletinReaderTest, StrayControlBytesCostTheirLineOnly) {
  // The string for the fourth line is split after \x1a because a hex escape takes in every hex
  // digit that follows, and the B of "BBS" is one.
  RecordingSink sink = read(
      "On 231224 Q1AAA/U @ Q2BBS zip 1 A B\r"
      "a forwarded message rings\x07 and ends\x1a here\r"
      "On 231224 Q1BBB/U @ Q2BBS zip 1 Bell\x07 B\r"
      "On 231224 Q1CCC/U @ Q2\x1a"
      "BBS zip 1 A B\r"
      "On 231224 Q1DDD/U @ Q2BBS zip 1 \x1b[1mBold\r"
      "On 231224 Q1EEE/U @ Q2BBS zip 1 A B\r\x1a");
  EXPECT_EQ(sink.problems, (std::vector<std::string>{
                               "line 3: it holds the control byte 07h",
                               "line 4: it holds the control byte 1Ah",
                               "line 5: it holds the control byte 1Bh"}));
  ASSERT_EQ(sink.entries.size(), 2u);
  EXPECT_EQ(sink.entries[0].call, "Q1AAA");
  EXPECT_EQ(sink.entries[1].call, "Q1EEE");
}

TEST(BulletinReaderTest, MostlyBinaryFileIsRefused) {
  for (char byte : {'\0', '\x01', '\x7f'}) {
    SCOPED_TRACE(static_cast<int>(byte));
    std::string text = "On 231224 Q1AAA/U @ Q2BBS zip 1 A B\n";
    // size() is taken before the bytes are added, so the 36-byte line is followed by 36 control
    // bytes and exactly half of the 72 bytes are not text. The well-formed first line does not
    // save the file.
    text += std::string(text.size(), byte);
    std::string message = refusal(text);
    EXPECT_NE(message.find("this is not a text file"), std::string::npos)
        << message;
  }
}

// The first line is 200000 bytes without an end, so the reader has to carry it over its blocks,
// pass it over and still find the start of the next line. That one ends with the file, not with a
// line end, and must not be lost.
TEST(BulletinReaderTest, LinesLongerThanABlockAndALastLineWithoutItsEnd) {
  std::string text(200000, 'x');
  text += "\nOn 231224 Q1AAA/U @ Q2BBS zip 1 A B";
  RecordingSink sink = read(text);
  ASSERT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(sink.entries[0].call, "Q1AAA");
}

}  // namespace
}  // namespace korvan
