// How an entry becomes a record: the TO and AT addresses, the type and the
// status, and which entries are left out and why.
#include "importers/entry_mapping.h"

#include <gtest/gtest.h>

#include "importers/civil_date.h"

namespace korvan {
namespace {

// Seconds in a day, used to turn day numbers into the times in lastSeen.
constexpr std::int64_t kDay = 86400;

// The type depends on the addresses as well as on the kind. When the call without its SSID equals
// the first element of the home BBS, letter case aside, the type is B whatever the kind, so
// q2bbs-1 at Q2BBS.#23.GBR.EU is a BBS although it was guessed. Otherwise a user entry gives U,
// and guessed and information entries both give G. Entries that name no kind count as user
// entries.
TEST(EntryMappingTest, AddressesAndTypes) {
  struct Case {
    const char* name;
    ImportEntry entry;
    const char* to;
    const char* at;
    char type;
  } cases[] = {
      {"plain user", {"Q1ABC", "Q2BBS.#23.GBR.EU"}, "Q1ABC", "Q2BBS", 'U'},
      {"SSID dropped, letters raised",
       {"q1abc-12", "q2bbs.#23"},
       "Q1ABC",
       "Q2BBS",
       'U'},
      {"blanks around both", {" Q1ABC ", " Q2BBS "}, "Q1ABC", "Q2BBS", 'U'},
      {"call of 6 bytes kept whole",
       {"Q1ABCD", "Q2BBS"},
       "Q1ABCD",
       "Q2BBS",
       'U'},
      {"home BBS over 10 bytes cut",
       {"Q1ABC", "Q2LONGBBSNAME.#23"},
       "Q1ABC",
       "Q2LONGBBSN",
       'U'},
      {"home BBS without hierarchy", {"Q1ABC", "Q2BBS"}, "Q1ABC", "Q2BBS", 'U'},
      {"guessed",
       {"Q1ABC", "Q2BBS", EntryKind::kGuessed},
       "Q1ABC",
       "Q2BBS",
       'G'},
      {"learnt from a header, another home: a header guess",
       {"W1ABC", "W1XYZ.#ENE.MA.USA.NOAM", EntryKind::kInformation},
       "W1ABC",
       "W1XYZ",
       'G'},
      {"learnt from an R: line, its own home: a BBS",
       {"Q2BBS", "q2bbs.#23", EntryKind::kInformation},
       "Q2BBS",
       "Q2BBS",
       'B'},
      {"guessed, its own home",
       {"q2bbs-1", "Q2BBS.#23.GBR.EU", EntryKind::kGuessed},
       "Q2BBS",
       "Q2BBS",
       'B'},
      {"entered by the user, its own home",
       {"Q2BBS", "Q2BBS", EntryKind::kUser},
       "Q2BBS",
       "Q2BBS",
       'B'},
      {"only the first element makes a BBS",
       {"Q2BBS", "Q3HUB.Q2BBS", EntryKind::kInformation},
       "Q2BBS",
       "Q3HUB",
       'G'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mapping mapping = mapEntry(c.entry);
    // The entry is dereferenced next, so a case that was left out must stop the test here.
    ASSERT_TRUE(mapping.entry);
    RecordImage image = recordImageFor(*mapping.entry, {});
    // The text is compared over its stored length only, so whatever fills the rest of the field
    // plays no part.
    EXPECT_EQ(std::string(image.toText.data(), image.toLength), c.to);
    EXPECT_EQ(std::string(image.atText.data(), image.atLength), c.at);
    EXPECT_EQ(image.type, c.type);
  }
}

// The reason is judged on what remains after trimming: -1 is nothing but an SSID and so counts as
// no call, and .#23.GBR has an empty first element and so counts as no home BBS. Blanks around a ?
// are dropped, but a line break at the end of Q2BBS is not, and makes the address invalid.
TEST(EntryMappingTest, EntriesLeftOutAndWhy) {
  struct Case {
    ImportEntry entry;
    LeftOutReason reason;
  } cases[] = {
      {{"", "Q2BBS"}, LeftOutReason::kNoCall},
      {{"-1", "Q2BBS"}, LeftOutReason::kNoCall},
      {{"Q1ABCDE", "Q2BBS"}, LeftOutReason::kCallTooLong},
      {{"Q1A/P", "Q2BBS"}, LeftOutReason::kCallNotLettersAndDigits},
      {{"Q1 AB", "Q2BBS"}, LeftOutReason::kCallNotLettersAndDigits},
      {{"Q1ABC", ""}, LeftOutReason::kNoHomeBbs},
      {{"Q1ABC", "?"}, LeftOutReason::kNoHomeBbs},
      {{"Q1ABC", " ? "}, LeftOutReason::kNoHomeBbs},
      {{"Q1ABC", ".#23.GBR"}, LeftOutReason::kNoHomeBbs},
      {{"Q1EVL", "/EX.#23.GBR.EU"}, LeftOutReason::kHomeBbsNotACall},
      {{"Q1EVL", "Q2\rBBS"}, LeftOutReason::kHomeBbsNotACall},
      {{"Q1EVL", "Q2BBS\n"}, LeftOutReason::kHomeBbsNotACall},
      {{"Q1EVL", "Q2\x1a"}, LeftOutReason::kHomeBbsNotACall},
      {{"Q1EVL", "Q2\xff\xf4"}, LeftOutReason::kHomeBbsNotACall},
      {{"Q1EVL", "#23.GBR.EU"}, LeftOutReason::kHomeBbsNotACall},
      {{"Q1EVL", "Q2 BBS"}, LeftOutReason::kHomeBbsNotACall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry.call) + " @ " +
                 std::string(c.entry.homeBbs));
    Mapping mapping = mapEntry(c.entry);
    EXPECT_FALSE(mapping.entry);
    // The reason is looked at only for an entry that was left out.
    EXPECT_EQ(mapping.reason, c.reason) << leftOutDescription(mapping.reason);
  }
}

// Age is counted in whole days, not in hours back from the as-of moment. With 90 days before
// 2025-03-31 the limit is the start of 2024-12-31: a station seen in that first second gets status
// 0, and one second earlier gives 34. A time after the as-of day still counts as current. With 0
// days there is no limit, so even an entry without a time gets status 0.
TEST(EntryMappingTest, CurrentWithinTheDaysOfTheAsOfDay) {
  std::int64_t asOf = *dayFromIsoDate("2025-03-31");
  std::int64_t noon = asOf * kDay + kDay / 2;
  struct Case {
    const char* name;
    std::optional<std::int64_t> lastSeen;
    std::int64_t days;
    std::uint8_t status;
  } cases[] = {
      {"seen on the as-of day", noon, 90, 0},
      {"seen exactly 90 days before, at its last second",
       (asOf - 90) * kDay + kDay - 1, 90, 0},
      {"seen exactly 90 days before, at its first second", (asOf - 90) * kDay,
       90, 0},
      {"seen 91 days before, at its last second", (asOf - 90) * kDay - 1, 90,
       34},
      {"seen after the as-of day", noon + 10 * kDay, 90, 0},
      {"exactly 7 days with --days 7", (asOf - 7) * kDay, 7, 0},
      {"8 days with --days 7", (asOf - 8) * kDay, 7, 34},
      {"never seen", std::nullopt, 90, 34},
      {"years ago with --days 0", 0, 0, 0},
      {"never seen with --days 0", std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportEntry entry{"Q1ABC", "Q2BBS", EntryKind::kUser, c.lastSeen};
    Mapping mapping = mapEntry(entry);
    ASSERT_TRUE(mapping.entry);
    EXPECT_EQ(recordImageFor(*mapping.entry, {asOf, c.days}).status, c.status);
  }
}

TEST(EntryMappingTest, HeaderRecordIsNeverCurrentAndNamesItsSource) {
  RecordBuffer header = importHeaderRecord("imported from FBB WP.SYS");
  EXPECT_EQ(recordByte(header, kStatusOffset), kStaleStatus);
  EXPECT_EQ(recordByte(header, kToLengthOffset), 0);
  EXPECT_EQ(recordByte(header, kAtLengthOffset), 0);
  // The source text is exactly 24 bytes long and starts right behind the fields that are read,
  // where it cannot be taken for an address.
  EXPECT_EQ(std::string(header.data() + kReadFieldsEnd, 24),
            "imported from FBB WP.SYS");
  EXPECT_EQ(header.back(), '\0');
}

TEST(CivilDateTest, DaysAndDates) {
  EXPECT_EQ(dayFromIsoDate("1970-01-01"), 0);
  // 30 years of 365 days and 7 leap days make 10957, and January and February of the leap year
  // 2000 add 60.
  EXPECT_EQ(dayFromIsoDate("2000-03-01"), 11017);
  EXPECT_EQ(dayFromIsoDate("2024-02-29"), 19782);
  EXPECT_EQ(dayFromIsoDate("2023-02-29"), std::nullopt);
  EXPECT_EQ(dayFromIsoDate("2023-13-01"), std::nullopt);
  // Month and day need both their digits, so a single 1 is refused and not padded.
  EXPECT_EQ(dayFromIsoDate("2023-1-01"), std::nullopt);
  EXPECT_EQ(dayFromIsoDate("2023-01-0x"), std::nullopt);
  EXPECT_EQ(isoDate(19782), "2024-02-29");
  // The day is rounded down, where plain integer division would put the last second of 1969 into
  // day 0.
  EXPECT_EQ(dayOfUnixTime(-1), -1);
  EXPECT_EQ(dayOfUnixTime(86399), 0);
}

}  // namespace
}  // namespace korvan
