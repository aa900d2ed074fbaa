/*
 * Checks the text form of records in both directions. formatRecordLine writes a record as one line
 * of name=value fields, and parseRecordText turns text back into records or into a problem that
 * carries a line number and a message. Tests whose text must be accepted go through parsedRecords,
 * while the malformed cases look at the problem directly. The heading line of a dump is checked
 * here too, because the parser has to skip it.
 */
#include "wptool/record_text_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvan {
namespace {

using namespace std::string_literals;

// Length bytes are given apart from the texts, since the text form carries both and they may
// disagree. The texts are copied unchecked, so to must fit 6 bytes and at 10; what they leave
// unset stays 00h.
RecordImage image(std::uint8_t type, std::uint8_t status, std::uint8_t toLength,
                  const std::string& to, std::uint8_t atLength,
                  const std::string& at, std::size_t size = kRecordSize) {
  RecordImage result;
  result.type = type;
  result.status = status;
  result.toLength = toLength;
  std::copy(to.begin(), to.end(), result.toText.begin());
  result.atLength = atLength;
  std::copy(at.begin(), at.end(), result.atText.begin());
  result.size = size;
  return result;
}

std::vector<RecordImage> parsedRecords(const std::string& text) {
  ParsedRecordText parsed = parseRecordText(text);
  // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. The
  // message is read only when the check fails, that is when there is a problem to read it from.
  EXPECT_FALSE(parsed.problem) << parsed.problem->message;
  return parsed.records;
}

// The expected lines leave out 00h bytes after the last set byte of an area but keep those in
// between, as in x\x00\x00y; the s suffix keeps such bytes in the literal. Bytes beyond the length
// byte are written too: at-length=3 still shows ten letters. The size appears only below 272, and
// 27 is the smallest size that takes in the whole AT area, bytes 17 to 26.
TEST(RecordTextFormTest, FormatGivesEveryFieldAndParseReadsItBack) {
  struct {
    const char* name;
    RecordImage image;
    std::string line;
  } cases[] = {
      {"plain", image('U', 0, 5, "Q1AAA", 5, "Q2BBS"),
       R"(type="U" status=0 to-length=5 to="Q1AAA" at-length=5 at="Q2BBS")"},
      {"length bytes that differ from the texts",
       image('b', 255, 200, "Q1AAAA", 3, "ABCDEFGHIJ"),
       R"(type="b" status=255 to-length=200 to="Q1AAAA" at-length=3 )"
       R"(at="ABCDEFGHIJ")"},
      {"all 00h", image(0, 0, 0, "", 0, ""),
       R"(type="\x00" status=0 to-length=0 to="" at-length=0 at="")"},
      {"blanks, quotes, backslashes and high bytes",
       image('"', 33, 6, " a\"\\ ", 10, "\x01\x7F\x80\xFF  x\0\0y"s),
       R"(type="\x22" status=33 to-length=6 to=" a\x22\x5C " at-length=10 )"
       R"(at="\x01\x7F\x80\xFF  x\x00\x00y")"},
      {"part-record", image('U', 7, 1, "Q", 0, "", 27),
       R"(type="U" status=7 to-length=1 to="Q" at-length=0 at="" size=27)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatRecordLine(c.image), c.line);
    std::vector<RecordImage> records = parsedRecords(c.line + "\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], c.image);
  }
}

TEST(RecordTextFormTest, EveryByteValueSurvivesAFormatAndAParse) {
  for (int first = 0; first < 256; first += 10) {
    std::string at;
    // The last round starts at 250 and would run to 259, so the remainder brings it back to 0 to 3
    // after 255.
    for (int i = 0; i < 10; ++i) at += static_cast<char>((first + i) % 256);
    RecordImage original =
        image(static_cast<std::uint8_t>(first), 1, 6, at.substr(0, 6), 10, at);
    SCOPED_TRACE(std::string("bytes from ").append(std::to_string(first)));
    std::vector<RecordImage> records =
        parsedRecords(formatRecordLine(original));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], original);
  }
}

// A length left out is the number of bytes after escapes are decoded: \x41\\\" is 3 bytes, and
// at=\x00 gives length 1 although its only byte is 00h. A length that is given wins over the text.
// A field splits at its first equals sign, so A=B is a whole value. Size 4 is just enough to hold
// the type in byte 2 and the status in byte 3.
TEST(RecordTextFormTest, HandWrittenLinesTakeDefaultsAndEscapes) {
  struct {
    const char* name;
    std::string line;
    RecordImage image;
  } cases[] = {
      {"lengths from the texts", "type=B to=Q2BBS at=Q2BBS",
       image('B', 0, 5, "Q2BBS", 5, "Q2BBS")},
      {"nothing given", "size=272", image(0, 0, 0, "", 0, "")},
      {"fields in any order, tabs between", "at=A\tstatus=40  type=u",
       image('u', 40, 0, "", 1, "A")},
      {"quoted blanks", R"(at="A B C" type=" ")",
       image(' ', 0, 0, "", 5, "A B C")},
      {"escapes outside quotes", R"(to=\x41\\\" at=\x00)",
       image(0, 0, 3, "A\\\"", 1, "\0"s)},
      {"lower-case hex digits", R"(type=\xe9)", image(0xE9, 0, 0, "", 0, "")},
      {"an explicit length beyond the text", "at=Q at-length=255",
       image(0, 0, 0, "", 255, "Q")},
      {"an equals sign in a value", "at=A=B", image(0, 0, 0, "", 3, "A=B")},
      {"empty values", R"(to= at="")", image(0, 0, 0, "", 0, "")},
      {"short record with 00h beyond its size", "type=U status=1 size=4",
       image('U', 1, 0, "", 0, "", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RecordImage> records = parsedRecords(c.line);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], c.image);
  }
}

// The carriage return must go with the line end: left in, type=A would have a value of two bytes
// and be refused. The last line counts without a newline.
TEST(RecordTextFormTest, BlankLinesCommentsAndCrLfAreSkipped) {
  std::vector<RecordImage> records = parsedRecords(
      "# a comment\r\n"
      "\r\n"
      "   \t \n"
      "  # indented comment\n"
      "type=A\r\n"
      "type=B\n"
      "type=C");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].type, 'A');
  EXPECT_EQ(records[1].type, 'B');
  EXPECT_EQ(records[2].type, 'C');
  EXPECT_TRUE(parsedRecords("").empty());
}

TEST(RecordTextFormTest, MalformedLinesAreNamedByTheirNumber) {
  struct {
    const char* name;
    std::string text;
    std::size_t line;
    const char* message;
  } cases[] = {
      {"no equals sign", "type=U\nQ1AAA\n", 2,
       "expected name=value, found \"Q1AAA\""},
      {"blank before the equals sign", "at =Q1", 1,
       "expected name=value, found \"at\""},
      {"unknown field", "# c\n\ntype=U\ncall=Q1", 4, "unknown field \"call\""},
      {"field twice", "type=U type=B", 1, "field type given twice"},
      {"missing closing quote", "at=\"Q1 AAA", 1,
       "missing closing quote in field at"},
      {"quote inside an unquoted value", "at=Q1\"A\"", 1,
       "a quote inside an unquoted value in field at"},
      {"no blank after the closing quote", "at=\"Q1\"x", 1,
       "a blank must follow the closing quote in field at"},
      {"bad escape letter", "at=\\n", 1, "bad escape \"\\n\""},
      {"escape without two hex digits", "at=\\x4", 1, "bad escape \"\\x4\""},
      {"escape with a non-hex digit", "at=\\x4g", 1, "bad escape \"\\x4g\""},
      {"status above 255", "status=256", 1,
       "status must be a whole number from 0 to 255, not \"256\""},
      {"negative status", "status=-1", 1,
       "status must be a whole number from 0 to 255, not \"-1\""},
      {"status not a number", "status=abc", 1,
       "status must be a whole number from 0 to 255"},
      {"empty status", "status=", 1,
       "status must be a whole number from 0 to 255, not \"\""},
      {"length of seven digits", "to-length=0000001", 1,
       "to-length must be a whole number from 0 to 255"},
      {"at-length above 255", "at-length=300", 1,
       "at-length must be a whole number from 0 to 255"},
      {"size 0", "size=0", 1, "size must be a whole number from 1 to 272"},
      {"size 273", "size=273", 1, "size must be a whole number from 1 to 272"},
      {"type of two bytes", "type=UB", 1, "type must be one byte, not 2"},
      {"empty type", "type=\"\"", 1, "type must be one byte, not 0"},
      {"to of seven bytes", "to=Q1AAAAA", 1, "to is 7 bytes; its area holds 6"},
      {"at of eleven bytes", "at=Q1AAAAAAAAA", 1,
       "at is 11 bytes; its area holds 10"},
      {"size that cuts off the AT address", "at=Q1AAA size=20", 1,
       "size=20 cuts off field bytes that are not 00h"},
      {"size that cuts off the status", "status=1 size=3", 1,
       "size=3 cuts off field bytes that are not 00h"},
      {"part-record before another record", "type=U\ntype=U size=30\ntype=B", 2,
       "a part-record (size below 272) must be the last record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParsedRecordText parsed = parseRecordText(c.text);
    // Has to stop the test here, since the lines below read through parsed.problem.
    ASSERT_TRUE(parsed.problem);
    EXPECT_EQ(parsed.problem->line, c.line);
    // Matches a part of the message, so a case may state just its beginning.
    EXPECT_NE(parsed.problem->message.find(c.message), std::string::npos)
        << parsed.problem->message;
  }
}

TEST(RecordTextFormTest, DumpHeaderGivesTheLengthAndAnyPartRecord) {
  // 1632 is 6 * 272, and 1832 leaves 200 bytes over.
  EXPECT_EQ(dumpHeaderLine("WP.DAT", 1632),
            "# WP.DAT: 1632 bytes, 6 whole records");
  EXPECT_EQ(dumpHeaderLine("WP.DAT", 1832),
            "# WP.DAT: 1832 bytes, 6 whole records and a part-record of 200 "
            "bytes");
  EXPECT_TRUE(parsedRecords(dumpHeaderLine("WP.DAT", 0)).empty());
  // A line break kept from the file name would end the comment and leave type=U on a line of its
  // own, to be parsed as a record. Each of the three control bytes becomes a question mark
  // instead.
  std::string oddName = dumpHeaderLine("A\ntype=U\r\nB", 272);
  EXPECT_EQ(oddName, "# A?type=U??B: 272 bytes, 1 whole records");
  EXPECT_TRUE(parsedRecords(oddName + "\n").empty());
}

}  // namespace
}  // namespace korvan
