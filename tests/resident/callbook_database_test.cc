/*
 * Follows a callbook from single lines to a loaded database, in two formats: a plain list of call
 * sign and name, and |-separated ULS records. A parser sorts a line into entry, skipped or
 * malformed; the loader feeds entries to the database and reports malformed lines by number
 * through a callback. Parsers keep call signs and names as written, while the database ignores
 * case in call signs and cuts names to what is served. The tests take these layers in that order,
 * so a failure in an early one tends to explain later ones.
 */
#include "resident/callbook_database.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korvan {
namespace {

using Kind = DatabaseLine::Kind;
using BadLines = std::vector<std::pair<std::size_t, std::string>>;

const std::string kEnDat =
    std::string(KORVAN_SOURCE_DIR) + "/tests/resident/data/EN.dat";

// Lets a failed comparison print a word instead of an enum value. The switch has no default, so a
// compiler can warn when a kind is added; the last return serves values outside the enum.
std::string kindName(Kind kind) {
  switch (kind) {
    case Kind::kEntry:
      return "entry";
    case Kind::kSkipped:
      return "skipped";
    case Kind::kMalformed:
      return "malformed";
  }
  return "?";
}

// The call sign and name count for entries alone, so skipped and malformed cases leave them at
// their empty defaults.
struct LineCase {
  std::string line;
  Kind kind;
  std::string callSign = "";
  std::string name = "";
};

// Takes the parser as a function pointer so that both formats share one table layout and the same
// checks.
void expectParsed(DatabaseLine (*parse)(std::string_view),
                  const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    DatabaseLine parsed = parse(c.line);
    EXPECT_EQ(kindName(parsed.kind), kindName(c.kind));
    if (c.kind == Kind::kEntry) {
      EXPECT_EQ(parsed.callSign, c.callSign);
      EXPECT_EQ(parsed.name, c.name);
    }
    // A problem is worded exactly when the line is malformed: entries and skipped lines must both
    // come back without one.
    EXPECT_EQ(parsed.problem.empty(), c.kind != Kind::kMalformed);
  }
}

TEST(CallbookTextLineTest, CallSignThenNameToTheEndOfTheLine) {
  // Blanks before the call sign, between it and the name, and after the name are dropped, but
  // those inside the name stay. A call sign may have 70 characters but not 71, and up to two
  // slashes with something on either side: VE3/Q1ABC/M passes, A/B/C/D does not. A # opens a
  // comment only at the start of the line. The split literals keep the letters after \x01 and \xc4
  // from being read as more hex digits.
  expectParsed(parseTextLine,
               {
                   {"Q1ABC Alma", Kind::kEntry, "Q1ABC", "Alma"},
                   {"Q1ABC\tAlma", Kind::kEntry, "Q1ABC", "Alma"},
                   {"Q1ABC \t  Mary Ann  Quist \t", Kind::kEntry, "Q1ABC",
                    "Mary Ann  Quist"},
                   {"  Q1ABC Alma", Kind::kEntry, "Q1ABC", "Alma"},
                   {"q1abc alma", Kind::kEntry, "q1abc", "alma"},
                   {"Q1ABC/P Alma # not a comment", Kind::kEntry, "Q1ABC/P",
                    "Alma # not a comment"},
                   {"", Kind::kSkipped},
                   {" \t ", Kind::kSkipped},
                   {"# Q1ABC Alma", Kind::kSkipped},
                   {"#", Kind::kSkipped},
                   {"Q1ABC", Kind::kMalformed},
                   {"Q1ABC  \t ", Kind::kMalformed},
                   {std::string(70, 'Q') + " Long", Kind::kEntry,
                    std::string(70, 'Q'), "Long"},
                   {std::string(71, 'Q') + " Long", Kind::kMalformed},
                   {"VE3/Q1ABC Alma", Kind::kEntry, "VE3/Q1ABC", "Alma"},
                   {"VE3/Q1ABC/M Alma", Kind::kEntry, "VE3/Q1ABC/M", "Alma"},
                   {"Q1ABC-5 Alma", Kind::kMalformed},
                   {"/Q1ABC Alma", Kind::kMalformed},
                   {"Q1ABC/ Alma", Kind::kMalformed},
                   {"Q1//ABC Alma", Kind::kMalformed},
                   {"A/B/C/D Alma", Kind::kMalformed},
                   {"Q1\x01"
                    "ABC Alma",
                    Kind::kMalformed},
                   {"Q1\x7f Alma", Kind::kMalformed},
                   {"Q1\xc4"
                    "BC Alma",
                    Kind::kMalformed},
                   {"EN|1|||Q1ABC|L|L1|Q, A|ALMA|", Kind::kMalformed},
               });
}

TEST(CallbookUlsLineTest, FirstNameOrEntityNameOfEnRecords) {
  // Counting from 1, field 5 holds the call sign, field 8 the entity name and field 9 the first
  // name. The first name wins unless it is blank, then the entity name is used; with both blank
  // the line is malformed. Field 9 must exist even if empty, so a record that ends after field 8
  // is refused. HD and AM records are skipped, whereas "en" and "XYZ" do not pass as record types.
  expectParsed(
      parseUlsLine,
      {
          {"EN|1|||Q1ABC|L|L1|QUIST, ALMA|ALMA|B|QUIST|||", Kind::kEntry,
           "Q1ABC", "ALMA"},
          {"EN|1|||Q1ABC|L|L1|QUIST, ALMA|ALMA", Kind::kEntry, "Q1ABC", "ALMA"},
          {"EN|2|||Q2CLB|B|L2|QUARRY RADIO CLUB||||", Kind::kEntry, "Q2CLB",
           "QUARRY RADIO CLUB"},
          {"EN|2|||Q2CLB|B|L2| QUARRY CLUB |  |||", Kind::kEntry, "Q2CLB",
           "QUARRY CLUB"},
          {"EN|3||| q3abc |L|L3|X| Ola |", Kind::kEntry, "q3abc", "Ola"},
          {"HD|1|||Q1ABC|A|HA|01/01/2020", Kind::kSkipped},
          {"AM|1|||Q1ABC|E", Kind::kSkipped},
          {"", Kind::kSkipped},
          {"EN|1|||Q1ABC|L|L1|QUIST, ALMA", Kind::kMalformed},
          {"EN|1|||Q1ABC", Kind::kMalformed},
          {"EN|1||||L|L1|QUIST, ALMA|ALMA|", Kind::kMalformed},
          {"EN|1|||Q1ABC|L|L1|||", Kind::kMalformed},
          {"EN", Kind::kMalformed},
          {"Q1ABC Alma", Kind::kMalformed},
          {"en|1|||Q1ABC|L|L1|QUIST, ALMA|ALMA|", Kind::kMalformed},
          {"XYZ|1|||Q1ABC|L|L1|QUIST, ALMA|ALMA|", Kind::kMalformed},
          {"EN|1|||Q1ABC/P|L|L1|QUIST, ALMA|ALMA", Kind::kEntry, "Q1ABC/P",
           "ALMA"},
          {"EN|1|||Q1 ABC|L|L1|QUIST, ALMA|ALMA", Kind::kMalformed},
          {"EN|1|||Q1\tABC|L|L1|QUIST, ALMA|ALMA", Kind::kMalformed},
          {"# EN.dat of the weekly dump", Kind::kSkipped},
          {"#", Kind::kSkipped},
      });
}

// A name is printable text where it is served (its first 11 bytes), in
// either format: one holding a control byte, DEL or FFh makes its line
// malformed, and every other name is kept byte for byte, text a host would
// act on too (the adapters send that as text).
TEST(CallbookNameTest, NamesThatAreNotPrintableTextAreMalformed) {
  // The two Bartholomew cases mark the limit: the name has eleven letters, so an escape after it
  // is the 12th byte and passes, while one in place of the w is the 11th and does not. The name
  // with a zero byte needs its explicit length of 5, as the literal alone would end at "Al".
  struct NameCase {
    std::string name;
    bool kept;
  } names[] = {
      {"Alma", true},
      {"/EX Smith", true},
      {"/abort", true},
      {"R:261224", true},
      {"Jos\xE9", true},             // Latin-1
      {"\xC5\x81ukasz", true},       // UTF-8, 81h within
      {"\x80\x9F\xA0\xFE", true},    // every byte from 80h to FEh but FFh
      {"Bartholomew\x1B[2J", true},  // what follows byte 11 is not served
      {"Al\rma", false},
      {"\r/EX", false},
      {"Al\x1B[2Jma", false},
      {"Al\xFFma", false},
      {"Al\x7Fma", false},
      {"Al\x01ma", false},
      {"Al\x1Ama", false},
      {"Al\tma", false},
      {"Al\vma", false},
      {std::string("Al\0ma", 5), false},
      {"Bartholome\x1B", false},  // the 11th byte
  };
  for (const NameCase& c : names) {
    SCOPED_TRACE(c.name);
    Kind kind = c.kept ? Kind::kEntry : Kind::kMalformed;
    // The expected name is the whole one, even past 11 bytes: the parser checks the served part
    // but does not cut.
    expectParsed(parseTextLine, {{"Q1ABC " + c.name, kind, "Q1ABC", c.name}});
    // Each name is tried as the first name and then, with that field blank, as the entity name, so
    // both sources go through the same check.
    expectParsed(
        parseUlsLine,
        {{"EN|1|||Q1ABC|L|L1|QUIST, A|" + c.name + "|", kind, "Q1ABC", c.name},
         {"EN|1|||Q1ABC|L|L1|" + c.name + "||", kind, "Q1ABC", c.name}});
  }
}

// The third add replaces the first, as q1abc and Q1ABC are one key; hence two entries, not three.
// Q1AB finds nothing, so a mere beginning of a stored call sign is no match.
TEST(CallbookDatabaseTest, CallSignsMatchInEitherCaseAndTheLastEntryWins) {
  CallbookDatabase database;
  database.add("q1abc", "Alma");
  database.add("Q2ABC", "Jorun");
  database.add("Q1ABC", "Alma Two");
  EXPECT_EQ(database.size(), 2u);
  struct Case {
    const char* callSign;
    std::optional<std::string_view> name;
  } cases[] = {{"Q1ABC", "Alma Two"}, {"q1abc", "Alma Two"},
               {"q2AbC", "Jorun"},    {"Q3ABC", std::nullopt},
               {"", std::nullopt},    {"Q1AB", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callSign);
    EXPECT_EQ(database.nameFor(c.callSign), c.name);
  }
}

// The volume puts growth and lookup of the store to work. The second pass renames even numbers
// only, so Q4 must give R4 and Q5 still N5, and the size must not change.
TEST(CallbookDatabaseTest, ManyEntriesAndReplacementsAreAllFound) {
  CallbookDatabase database;
  constexpr int kEntries = 20000;
  auto callSign = [](int n) {
    return std::string("Q").append(std::to_string(n));
  };
  for (int n = 0; n < kEntries; ++n)
    database.add(callSign(n), std::string("N").append(std::to_string(n)));
  for (int n = 0; n < kEntries; n += 2)
    database.add(callSign(n), std::string("R").append(std::to_string(n)));
  EXPECT_EQ(database.size(), static_cast<std::size_t>(kEntries));
  for (int n = 0; n < kEntries; ++n) {
    std::string expected =
        std::string(n % 2 == 0 ? "R" : "N").append(std::to_string(n));
    // Asserted rather than expected, so that a broken store stops at its first wrong call sign
    // instead of printing thousands.
    ASSERT_EQ(database.nameFor(callSign(n)), expected) << callSign(n);
  }
  EXPECT_EQ(database.nameFor(std::string("Q").append(std::to_string(kEntries))),
            std::nullopt);
  // One character beyond the 70 the text parser accepts. add drops such a call sign without an
  // error, which the unchanged size confirms.
  database.add(std::string(71, 'Q'), "Long");
  EXPECT_EQ(database.nameFor(std::string(71, 'Q')), std::nullopt);
  EXPECT_EQ(database.size(), static_cast<std::size_t>(kEntries));
}

TEST(CallbookDatabaseTest, EmptyDatabaseKnowsNobody) {
  CallbookDatabase database;
  EXPECT_EQ(database.size(), 0u);
  EXPECT_EQ(database.nameFor("Q1ABC"), std::nullopt);
  EXPECT_EQ(database.nameFor(""), std::nullopt);
}

// The cut comes first, the trimming second. "Ann Maria   Quist" is cut to "Ann Maria" and two
// blanks, eleven bytes, and then loses the blanks; trimming first would leave them in the served
// name.
TEST(CallbookDatabaseTest, NamesAreCutToElevenBytesWithoutTrailingBlanks) {
  struct Case {
    const char* name;
    const char* served;
  } cases[] = {{"Bartholomew", "Bartholomew"},
               {"Bartholomews", "Bartholomew"},
               {"Mary Ann Quist", "Mary Ann Qu"},
               {"Ann Maria   Quist", "Ann Maria"},
               {"Jo", "Jo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallbookDatabase database;
    database.add("Q1ABC", c.name);
    EXPECT_EQ(database.nameFor("Q1ABC"), c.served);
  }
}

// Appends each malformed line to bad as its number and problem. The problem is copied into a
// string because the view need not outlive the callback.
CallbookDatabase load(const std::string& text, CallbookFormat format,
                      BadLines& bad) {
  std::istringstream input(text);
  return loadCallbookDatabase(input, format,
                              [&](std::size_t line, std::string_view problem) {
                                bad.emplace_back(line, std::string(problem));
                              });
}

TEST(CallbookLoadTest, TextFileWithCommentsBadLinesAndRepeats) {
  BadLines bad;
  CallbookDatabase database = load(
      "# sample\r\nQ1ABC Alma\r\n\r\nQ1ABD\r\nq1abc   Alma Quist\n"
      "Q2ABC\tJorun\nQ3ABC",
      CallbookFormat::kText, bad);
  EXPECT_EQ(database.size(), 2u);
  EXPECT_EQ(database.nameFor("Q1ABC"), "Alma Quist");
  EXPECT_EQ(database.nameFor("Q2ABC"), "Jorun");
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad[0].first, 4u);
  EXPECT_EQ(bad[1].first, 7u) << "the last line needs no line end";
  EXPECT_FALSE(bad[0].second.empty());
}

TEST(CallbookLoadTest, ANameThatIsNotPrintableIsLeftOutAndCounted) {
  BadLines bad;
  DatabaseLineCounts counts;
  std::istringstream input(
      "Q1ABC Alma\nQ1ABD Al\x1B[2Jma\nQ1ABE Al\xFF\nQ1ABF \r/EX\r\n"
      "Q1ABG Jos\xE9\n");
  CallbookDatabase database = loadCallbookDatabase(
      input, CallbookFormat::kText,
      [&](std::size_t line, std::string_view problem) {
        bad.emplace_back(line, std::string(problem));
      },
      &counts);
  EXPECT_EQ(database.size(), 2u);
  EXPECT_EQ(database.nameFor("Q1ABC"), "Alma");
  EXPECT_EQ(database.nameFor("Q1ABG"), "Jos\xE9");
  EXPECT_EQ(database.nameFor("Q1ABD"), std::nullopt);
  const std::string problem = "a name holding a control byte, DEL or FFh";
  EXPECT_EQ(bad, (BadLines{{2, problem}, {3, problem}, {4, problem}}));
  EXPECT_EQ(counts.malformed, 3u);
  EXPECT_EQ(counts.entries, 2u);
}

TEST(CallbookLoadTest, EnDatFixture) {
  // Binary mode hands the loader the bytes as stored; text mode on Windows would turn CR LF into
  // LF and take 1Ah as the end of the file.
  std::ifstream input(kEnDat, std::ios::binary);
  ASSERT_TRUE(input) << kEnDat;
  BadLines bad;
  CallbookDatabase database =
      loadCallbookDatabase(input, CallbookFormat::kUls,
                           [&](std::size_t line, std::string_view problem) {
                             bad.emplace_back(line, std::string(problem));
                           });
  std::map<std::string, std::string> expected = {
      {"Q1AAA", "ASTA"},         // the repeated call sign keeps its last
      {"Q1BBB", "BARTHOLOMEW"},  // eleven letters, the whole first name
      {"Q2CLB", "QUARRY HILL"},  // club: the entity name, cut
      {"Q3CCC", "Cora"},         // the call sign was in lower case
      {"Q5QRP", "Q5 QRP SOCI"},  // blank first name: the entity name
      {"Q6XYZ", "ZED"},          // after the malformed lines
  };
  // The loop below looks up expected call signs only, so an entry too many would show in the size
  // alone.
  EXPECT_EQ(database.size(), expected.size());
  for (const auto& [callSign, name] : expected) {
    SCOPED_TRACE(callSign);
    EXPECT_EQ(database.nameFor(callSign), name);
  }
  EXPECT_EQ(database.nameFor("Q4BAD"), std::nullopt);
  BadLines expectedBad = {{6, "EN record with fewer than 9 fields"},
                          {8, "EN record without a call sign"},
                          {10, "not a |-separated record"}};
  EXPECT_EQ(bad, expectedBad);
}

TEST(CallbookLoadTest, AFileOfEveryByteValueGivesNoEntry) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
  for (CallbookFormat format : {CallbookFormat::kText, CallbookFormat::kUls}) {
    BadLines bad;
    // LF occurs once per copy, so the doubled text makes three lines: 00h to 09h, then 0Bh to FFh
    // running on into 00h to 09h, then 0Bh to FFh. The middle one tests the passage from the
    // highest byte to the lowest.
    CallbookDatabase database = load(text + text, format, bad);
    EXPECT_EQ(database.size(), 0u);
    EXPECT_FALSE(bad.empty());
  }
}

// A list loaded under the wrong format must not pass for an empty file: no entry comes out, but
// both lines are reported.
TEST(CallbookLoadTest, TheOtherFormatsLinesAreAllMalformed) {
  BadLines bad;
  CallbookDatabase database =
      load("Q1ABC Alma\nQ2ABC Jorun\n", CallbookFormat::kUls, bad);
  EXPECT_EQ(database.size(), 0u);
  EXPECT_EQ(bad.size(), 2u);
}

TEST(CallbookLoadTest, LinesAreCountedByWhatTheyHold) {
  struct Case {
    const char* what;
    std::string text;
    CallbookFormat format;
    DatabaseLineCounts counts;
  } cases[] = {
      {"text list",
       "# c\nQ1ABC Alma\n\nQ2ABC\nQ3ABC Ola|x\n",
       CallbookFormat::kText,
       {.entries = 2, .malformed = 1, .filled = 4, .barred = 1}},
      {"ULS dump read as text (its records are no call signs)",
       "EN|1|||Q1ABC|L|L1|Q, A|ALMA|\nHD|1|||Q1ABC\n",
       CallbookFormat::kText,
       {.entries = 0,
        .malformed = 2,
        .filled = 2,
        .barred = 2,
        .enRecords = 1}},
      {"ULS dump",
       "EN|1|||Q1ABC|L|L1|Q, A|ALMA|\r\nHD|1|||Q1ABC\r\nEN|2\r\n",
       CallbookFormat::kUls,
       {.entries = 1,
        .malformed = 1,
        .filled = 3,
        .barred = 3,
        .enRecords = 2}},
      {"empty", "", CallbookFormat::kUls, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream input(c.text);
    DatabaseLineCounts counts;
    // A leftover value that the loader must overwrite, not add to; the empty input would otherwise
    // come back with 99 filled lines.
    counts.filled = 99;
    loadCallbookDatabase(
        input, c.format, [](std::size_t, std::string_view) {}, &counts);
    EXPECT_EQ(counts, c.counts);
  }
}

}  // namespace
}  // namespace korvan
