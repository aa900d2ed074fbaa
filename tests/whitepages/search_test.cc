/*
 * Runs the white-pages search on small files built record by record and compares the reply file it
 * writes, byte for byte in most cases, with an expected listing. A test makes the file's bytes
 * from fixture records, the listing helper of SearchTest writes them, runs the search through the
 * shared file table and reads the reply back. Expected replies are spelled out, put together from
 * cells and a summary line, or computed by plainAtListing, a slow second reading of the same
 * rules. The VisitingOrderTest cases need no files: they check the walk over record positions by
 * itself. The search walks backwards from the last record to record 2, so the order of records in
 * a fixture decides what is met first.
 */
#include "whitepages/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/run_error.h"
#include "support/fault_injection.h"
#include "support/host_calls.h"
#include "support/listing_layout.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"
#include "whitepages/listing.h"
#include "whitepages/record_generator.h"
#include "whitepages/split_tally.h"
#include "whitepages/whitepages_file.h"

namespace korvan {
namespace {

using testing::FailCall;
using testing::fileExists;
using testing::FixtureRecord;
using testing::listingCells;
using testing::listingKey;
using testing::listingTable;
using testing::readFile;
using testing::TempDir;
using testing::whitePagesFile;
using testing::whitePagesRecord;
using testing::workedExampleFile;
using testing::writeFile;

const std::string kCrLf = "\r\n";

// The callers' text starts with a blank, which together with the one after "Found" gives the two
// blanks before the count, as in "Found  0".
std::string summary(const std::string& rest) {
  return "Q9ZZZ, Korvan Found " + rest + kCrLf;
}

// A file of record 1 and the given records, which the search visits from
// the last one back to the first of them.
std::string fileVisitedInOrder(std::vector<FixtureRecord> visited) {
  // After the reversal the first element given is the last record of the file, which the walk
  // reaches first. The vector is a copy, so the caller's order stays as it was.
  std::reverse(visited.begin(), visited.end());
  return whitePagesFile(visited);
}

// The TO address is left empty, so such a record adds nothing to a TO listing. The defaults, type
// U and status 0, make it a current record.
FixtureRecord atRecord(const std::string& at, char type = 'U',
                       std::uint8_t status = 0) {
  return {type, status, "", at};
}

// The search is given bare file names while the helpers go through dir_, so both must lead to the
// same directory. The member order matters: files_ is built on fileSystem_, and being declared
// last it is destroyed first, before the file system and the directory it works in.
class SearchTest : public ::testing::Test {
 protected:
  // The reply file after a search of the given white-pages bytes, or
  // nothing when the search left none.
  std::optional<std::string> listing(const std::string& whitePages,
                                     const Text& commandWord,
                                     const Text& argument = "",
                                     const Text& callSign = "Q9ZZZ") {
    writeFile(dir_.file("WP.DAT"), whitePages);
    // A reply left by an earlier case of the same test would otherwise pass for this one's when
    // the search writes none.
    std::filesystem::remove(dir_.file("U7.OUT"));
    // A search may end with the white-pages file still open as file number 1, as with an unknown
    // command word, so each run starts from an empty file table.
    files_.closeAll();
    searchWhitePages(files_, {"WP.DAT", "U7.OUT", callSign}, commandWord,
                     argument);
    return testing::readFileIfThere(dir_.file("U7.OUT"));
  }

  TempDir dir_;
  testing::HostFileSystem fileSystem_;
  FileTable files_{fileSystem_};
};

// These replies are written out in full, so they check the column widths without help from
// listingCells. A cell is a key of seven bytes and a tally filled up to six: "Q1BBS" and two
// blanks, then "1" and five blanks. Argument U lowers the tally of Q2BBS from 3 to 2, and UX
// matches no record, which leaves an empty table line and a count of 0.
TEST_F(SearchTest, WorkedExampleListings) {
  struct {
    const char* commandWord;
    const char* argument;
    std::string reply;
  } cases[] = {
      {"AT", "",
       "Q1BBS  1     Q2BBS  3     \r\n"
       "Q9ZZZ, Korvan Found  2  current AT addresses as listed \r\n"},
      {"AT", "U",
       "Q1BBS  1     Q2BBS  2     \r\n"
       "Q9ZZZ, Korvan Found  2  current  Type (U) AT addresses as listed \r\n"},
      {"TO", "",
       "Q1AAA  1     Q2BBS  1     Q3CCC  1     Q5EEE  1     \r\n"
       "Q9ZZZ, Korvan Found  4  current TO addresses as listed \r\n"},
      {"AT", "UX",
       "\r\n"
       "Q9ZZZ, Korvan Found  0  current  Type (UX) AT addresses as listed "
       "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.commandWord) + " " + c.argument);
    EXPECT_EQ(listing(workedExampleFile(), c.commandWord, c.argument), c.reply);
  }
}

// 33 and 34 are the two sides of the limit. 128 and 255 show that the status is an unsigned byte:
// read as signed they would be -128 and -1, and would pass as current.
TEST_F(SearchTest, StatusUpTo33IsCurrent) {
  struct {
    int status;
    bool listed;
  } cases[] = {{0, true},   {1, true},    {33, true},   {34, false},
               {35, false}, {127, false}, {128, false}, {255, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("status ").append(std::to_string(c.status)));
    std::string file = whitePagesFile(
        {atRecord("Q1AAA", 'U', static_cast<std::uint8_t>(c.status))});
    // With no entry the table is empty, but the line break that ends it is still expected ahead of
    // the summary.
    std::string table = c.listed ? listingCells({"Q1AAA  1"}) : "";
    EXPECT_EQ(listing(file, "AT"),
              table + kCrLf +
                  summary(std::string(c.listed ? " 1" : " 0") +
                          "  current AT addresses as listed "));
  }
}

// Only the letters A to Z are folded. The pairs @ and `, [ and {, and the bytes E4 and C4 differ
// in the same single bit as an upper and a lower case letter, so a comparison that just ignores
// that bit would wrongly match them. An empty argument selects every type, the zero byte included,
// and one of two bytes equals no type, not even UU for type U.
TEST_F(SearchTest, TypeIsComparedWithoutRegardToLetterCase) {
  struct {
    char type;
    const char* argument;
    bool selected;
  } cases[] = {
      {'U', "U", true},       {'u', "U", true},   {'U', "u", true},
      {'1', "1", true},       {'B', "U", false},  {'U', "", true},
      {'\0', "", true},       {'U', "UX", false}, {'U', "UU", false},
      {'@', "`", false},      {'[', "{", false},  {'\xE4', "\xC4", false},
      {'\xC4', "\xC4", true}, {'z', "Z", true},   {'a', "A", true},
  };
  for (const auto& c : cases) {
    // The type is shown as a number because some are not printable. The cast to an unsigned byte
    // makes E4 appear as 228 where char is signed, not as -28.
    SCOPED_TRACE(
        std::string("type byte ").append(std::to_string(std::uint8_t(c.type))) +
        ", argument \"" + c.argument + "\"");
    std::string file = whitePagesFile({atRecord("Q1AAA", c.type)});
    std::optional<std::string> reply = listing(file, "AT", c.argument);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->starts_with("Q1AAA  1"), c.selected);
    EXPECT_NE(reply->find(c.selected ? "Found  1  " : "Found  0  "),
              std::string::npos);
  }
}

// An empty call sign takes its comma and blank with it, so the line starts at "Korvan". The
// argument is quoted even when nothing is found: the only record has no TO address, so the TO
// search reports 0.
TEST_F(SearchTest, SummaryLineQuotesTheArgumentAndTheCallSign) {
  std::string file = whitePagesFile({atRecord("Q1AAA")});
  EXPECT_EQ(listing(file, "AT", "", ""),
            listingCells({"Q1AAA  1"}) + kCrLf +
                "Korvan Found  1  current AT addresses as listed \r\n");
  EXPECT_EQ(listing(file, "AT", "U", ""),
            listingCells({"Q1AAA  1"}) + kCrLf +
                "Korvan Found  1  current  Type (U) AT addresses as listed "
                "\r\n");
  EXPECT_EQ(listing(file, "TO", "U", "John"),
            kCrLf +
                "John, Korvan Found  0  current  Type (U) TO addresses as "
                "listed \r\n");
}

// A record is 272 bytes and the count is the length divided by that, fraction included. The walk
// needs a position of at least 2.0 before any rounding: 543 bytes give about 1.996, which would
// round to 2 but reads nothing, while 544 give exactly 2.0 and read record 2. Record 1 is not
// listed in either case.
TEST_F(SearchTest, RecordCountBelowTwoReadsNothing) {
  std::string oneRecord = whitePagesRecord(atRecord("Q1AAA"));
  std::string empty = kCrLf + summary(" 0  current AT addresses as listed ");
  struct {
    const char* name;
    std::string bytes;
    std::string reply;
  } cases[] = {
      {"0 bytes", "", empty},
      {"271 bytes", oneRecord.substr(0, 271), empty},
      {"272 bytes", oneRecord, empty},
      {"543 bytes", oneRecord + oneRecord.substr(0, 271), empty},
      {"544 bytes: record 2 only", oneRecord + oneRecord,
       listingCells({"Q1AAA  1"}) + kCrLf +
           summary(" 1  current AT addresses as listed ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listing(c.bytes, "AT"), c.reply);
  }
}

// The search is called directly because the listing helper would first write a white-pages file.
TEST_F(SearchTest, MissingWhitePagesFileIsCreatedAndListsNothing) {
  files_.closeAll();
  searchWhitePages(files_, {"NONE.DAT", "U7.OUT", "Q9ZZZ"}, "AT", "");
  EXPECT_TRUE(fileExists(dir_.file("NONE.DAT")));
  EXPECT_EQ(readFile(dir_.file("U7.OUT")),
            kCrLf + summary(" 0  current AT addresses as listed "));
}

// Record n carries the AT address Rn; the listing shows which records were
// read and, by the tallies, how often.
std::string numberedAtRecords(int last) {
  std::vector<FixtureRecord> records;
  // Counting starts at 2 because whitePagesFile puts record 1 in front of the records it is given.
  for (int n = 2; n <= last; ++n) {
    records.push_back(atRecord(std::string("R").append(std::to_string(n))));
  }
  return whitePagesFile(records);
}

std::vector<std::uint64_t> visitingOrderFor(std::uint64_t length) {
  std::vector<std::uint64_t> order;
  for (VisitingOrder o(recordCountForLength(length)); o.more(); o.next()) {
    order.push_back(o.record());
  }
  return order;
}

// The walk steps a fractional position down by 1.0 and rounds each one, a half going to the even
// number. With 5.5 the positions 5.5, 4.5, 3.5 and 2.5 name records 6, 4, 4 and 2, so R4 is
// tallied twice and R3 and R5 are missing. With about 6.74 the last position is 2.74, which names
// record 3, and record 2 is not reached.
TEST_F(SearchTest, FractionalRecordCountsVisitTheRoundedPositions) {
  using Order = std::vector<std::uint64_t>;
  struct {
    const char* name;
    std::uint64_t length;
    Order order;
    std::vector<std::string> entries;  // the AT listing of R2 to R7
  } cases[] = {
      {"six records and 200 bytes (about 6.74)",
       6 * 272 + 200,
       Order{7, 6, 5, 4, 3},
       {"R3     1", "R4     1", "R5     1", "R6     1", "R7     1"}},
      {"six records and 100 bytes (about 6.37)",
       6 * 272 + 100,
       Order{6, 5, 4, 3, 2},
       {"R2     1", "R3     1", "R4     1", "R5     1", "R6     1"}},
      {"five records and 136 bytes (5.5)",
       5 * 272 + 136,
       Order{6, 4, 4, 2},
       {"R2     1", "R4     2", "R6     1"}},
      {"six records and 68 bytes (6.25)",
       6 * 272 + 68,
       Order{6, 5, 4, 3, 2},
       {"R2     1", "R3     1", "R4     1", "R5     1", "R6     1"}},
      {"two records and 136 bytes (2.5)",
       2 * 272 + 136,
       Order{2},
       {"R2     1"}},
      {"three records and 136 bytes (3.5)",
       3 * 272 + 136,
       Order{4, 2},
       {"R2     1", "R4     1"}},
  };
  // Records 2 to 7 in full; each file is cut to its length, so the part
  // record keeps its first bytes, the fields included.
  std::string allRecords = numberedAtRecords(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visitingOrderFor(c.length), c.order);
    std::string table = listingCells(c.entries);
    std::optional<std::string> reply =
        listing(allRecords.substr(0, c.length), "AT");
    ASSERT_TRUE(reply);
    // The two extra bytes are the line break, so a further cell after the expected ones fails the
    // comparison as well.
    EXPECT_EQ(reply->substr(0, table.size() + 2), table + kCrLf);
  }
}

// The AT listing by a plain reading of the rule: a single-precision
// position that starts at the record count and steps down by 1.0 while it
// is 2.0 or more, each position read in full, one record at a time.
std::string plainAtListing(const std::string& file) {
  std::map<std::string, int> tallies;
  for (float v = recordCountForLength(file.size()); v >= 2.0f; v -= 1.0f) {
    std::uint64_t n = recordNumberAt(v);
    // Bytes past the end of the file count as zero. In a file of 952 bytes, 3.5 records, position
    // 3.5 names record 4, which starts at 816: its 136 bytes are copied and the rest stays zero.
    std::string record(272, '\0');
    if ((n - 1) * 272 < file.size()) {
      std::string there = file.substr((n - 1) * 272, 272);
      record.replace(0, there.size(), there);
    }
    // Without the cast a status of 128 or more would be negative where char is signed, and would
    // pass as current.
    if (static_cast<unsigned char>(record[3]) > 33) continue;
    // The length byte may claim more than the ten bytes of the AT area, so it is capped before the
    // key is cut from byte 17 on.
    std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(record[16]), 10);
    std::string key = listingKey(record.substr(17, length));
    // Comparing keys instead of testing the length also skips an address made up of blanks.
    if (key != listingKey("")) ++tallies[key];
  }
  std::vector<std::string> entries;
  for (const auto& [key, tally] : tallies) {
    entries.push_back(key + std::to_string(tally));
  }
  return listingTable(entries) +
         summary(std::string(" ").append(std::to_string(entries.size())) +
                 "  current AT addresses as listed ");
}

// Both patterns have periods without a common factor: addresses repeat after 97 records and
// statuses after 41, so a pair returns only after 3977. Record 2, for example, gets 15838 % 97 =
// 27, hence A27, with status 2. Statuses 34 to 40 fail.
TEST_F(SearchTest, ManyBlocksWithEveryKindOfFractionListAsAPlainReading) {
  // Record n carries one of 97 addresses and a status that some fail; each
  // record of the file differs, so that a record read twice, skipped or
  // read from the wrong place changes the listing.
  const std::size_t block = BackwardRecordReader::kRecordsPerBlock;
  const std::size_t last = 3 * block + 100;  // more than three blocks
  std::vector<FixtureRecord> records;
  for (std::size_t n = 2; n <= last; ++n) {
    std::string at = std::string("A").append(std::to_string(n * 7919 % 97));
    records.push_back(atRecord(at, 'U', static_cast<std::uint8_t>(n % 41)));
  }
  std::string all = whitePagesFile(records);
  // The lengths put the end of the file at different places within a block and a record. The names
  // "odd" and "even" rely on kRecordsPerBlock being even, which makes last even too.
  struct {
    const char* name;
    std::size_t length;
  } cases[] = {
      {"whole records", last * 272},
      {"fraction above one half", (last - 1) * 272 + 200},
      {"fraction below one half", (last - 1) * 272 + 100},
      {"one half, odd whole part", (last - 1) * 272 + 136},
      {"one half, even whole part", (last - 2) * 272 + 136},
      {"one block and a record", (block + 1) * 272},
      {"one block less a record, one half", (block - 1) * 272 + 136},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = all.substr(0, c.length);
    EXPECT_EQ(listing(file, "AT"), plainAtListing(file));
  }
}

TEST_F(SearchTest, ALongFileListsAsAPlainReadingInAsManyPiecesAsCores) {
  // Long enough to be walked in pieces at once where the run may use two
  // cores or more (split_tally.h), with one half of a record more, so that
  // records are visited twice or not at all across the pieces' bounds.
  GeneratorSettings settings;
  settings.records = 2 * kLeastPiecePositions + 1001;
  settings.seed = 7;
  std::string file;
  generateWhitePages(settings, [&](std::string_view block) { file += block; });
  // Taking 136 bytes off leaves half of the last record, so the record count ends in one half and
  // the rounding to even numbers comes into play all along the walk.
  file.resize(file.size() - 136);
  EXPECT_EQ(listing(file, "AT"), plainAtListing(file));
}

// 8388607.5 is the largest single-precision number with a half, since from 2^23 on they are whole.
// It rounds up to 8388608 and 8388606.5 rounds down to 8388606, both even. 16777215 is the last
// whole number below 2^24, where the search refuses the file.
TEST(VisitingOrderTest, PositionsRoundHalfToEven) {
  struct {
    float position;
    std::uint64_t record;
  } cases[] = {
      {2.0f, 2},
      {2.25f, 2},
      {2.5f, 2},
      {2.75f, 3},
      {3.5f, 4},
      {4.5f, 4},
      {5.5f, 6},
      {6.49f, 6},
      {6.51f, 7},
      {8388607.5f, 8388608},
      {8388606.5f, 8388606},
      {16777215.0f, 16777215},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(recordNumberAt(c.position), c.record);
  }
}

TEST(VisitingOrderTest, LargeCountsStepByWholeRecords) {
  // 2^23 - 0.5: positions ...7.5, ...6.5, ...5.5 round to even numbers.
  VisitingOrder order(8388607.5f);
  std::vector<std::uint64_t> first;
  // Four steps are enough to show the pattern; the full walk would take more than eight million.
  for (int i = 0; i < 4 && order.more(); ++i, order.next()) {
    first.push_back(order.record());
  }
  EXPECT_EQ(first,
            (std::vector<std::uint64_t>{8388608, 8388606, 8388606, 8388604}));
}

// The numbers a walk yields are collected first, then names() is asked about each number in that
// range and a little outside it. A count of 2.75 walks record 3 alone, so 0, 1, 2, 4 and 5 must be
// denied.
TEST(VisitingOrderTest, ARecordIsNamedExactlyWhenTheWalkReachesIt) {
  // Whole counts and fractions that round down, up and half to even; of the
  // largest count the first 64 positions and the records between them.
  constexpr std::size_t kMostSteps = 64;
  for (float count : {0.0f, 1.0f, 1.5f, 2.0f, 2.25f, 2.5f, 2.75f, 7.0f, 7.5f,
                      8.5f, 9.25f, 9.75f, 8388607.5f}) {
    SCOPED_TRACE(count);
    std::set<std::uint64_t> walked;
    std::size_t steps = 0;
    for (VisitingOrder order(count); order.more() && steps < kMostSteps;
         order.next(), ++steps) {
      walked.insert(order.record());
    }
    std::uint64_t highest = walked.empty() ? 0 : *walked.rbegin();
    // A finished walk settles every lower number as well, so checking starts at 0. One cut off at
    // 64 steps says nothing about the records below the last it reached, so checking starts there.
    std::uint64_t lowest =
        steps < kMostSteps || walked.empty() ? 0 : *walked.begin();
    VisitingOrder order(count);
    // Going two past the highest record tests the upper end too, and when nothing was walked it
    // still tries 0, 1 and 2.
    for (std::uint64_t n = lowest; n <= highest + 2; ++n) {
      EXPECT_EQ(order.names(n), walked.count(n) == 1) << "record " << n;
    }
  }
}

TEST_F(SearchTest, AtAddressesOfSevenBytesOrMoreAreCutToSevenByteKeys) {
  std::string longLength = whitePagesRecord(atRecord("WXYZABCDEF"));
  longLength[16] = static_cast<char>(200);  // takes the whole area
  std::string file = whitePagesFile({atRecord("ABCDEFG"), atRecord("ABCDEFGH"),
                                     atRecord("ABCDEFGHIJ"),
                                     atRecord("ABCDEFH"), atRecord("ABCDEF")}) +
                     longLength;
  // The three addresses that begin with ABCDEFG share one key and tally 3. ABCDEF is filled with a
  // blank, which sorts before G and H. The length of 200 is held to the ten-byte area, so that
  // record gives WXYZABC.
  EXPECT_EQ(listing(file, "AT"),
            listingCells({"ABCDEF 1", "ABCDEFG3", "ABCDEFH1", "WXYZABC1"}) +
                kCrLf + summary(" 4  current AT addresses as listed "));
}

// The TO area has six bytes, right before the AT length at byte 16, so the seventh byte of the key
// has to be a blank. If the length of 9 were followed, the AT length byte would enter the key and
// the two records would no longer share one entry.
TEST_F(SearchTest, ToAddressKeysAlwaysEndInABlank) {
  std::string longLength =
      whitePagesRecord({'U', 0, "Q1ABCD", ""});  // six bytes
  longLength[9] = 9;                             // more than the area holds
  std::string file = whitePagesFile({{'U', 0, "Q1ABCD", ""}}) + longLength;
  EXPECT_EQ(listing(file, "TO"),
            listingCells({"Q1ABCD 2"}) + kCrLf +
                summary(" 1  current TO addresses as listed "));
}

// Byte order puts the blank first, then digits, upper case and lower case. A leading blank is part
// of the key, so " Q1AAA" and "Q1AAA" are separate entries. The three blank keys are left out of
// the count in the summary too.
TEST_F(SearchTest, KeysDifferInCaseSortByByteAndBlankOnesAreSkipped) {
  std::string file = whitePagesFile({
      atRecord("q1aaa"),
      atRecord("Q1AAA"),
      atRecord(" Q1AAA"),
      atRecord("1Q"),
      atRecord(""),
      atRecord("   "),
      atRecord("       X"),  // blank in its first 7 bytes
      atRecord("Q1AAA"),
  });
  EXPECT_EQ(listing(file, "AT"),
            listingCells({" Q1AAA 1", "1Q     1", "Q1AAA  2", "q1aaa  1"}) +
                kCrLf + summary(" 4  current AT addresses as listed "));
}

TEST_F(SearchTest, TalliesOf150And1000) {
  std::vector<FixtureRecord> records(150, atRecord("Q1AAA"));
  records.insert(records.end(), 1000, atRecord("Q2BBB"));
  records.insert(records.end(), 9, atRecord("Q3CCC"));
  // The rotation splits the run of Q2BBB into 650 records at the front and 350 at the back, so its
  // tally has to resume after other addresses have come between.
  std::rotate(records.begin(), records.begin() + 500, records.end());
  EXPECT_EQ(listing(whitePagesFile(records), "AT"),
            listingCells({"Q1AAA  150", "Q2BBB  1000", "Q3CCC  9"}) + kCrLf +
                summary(" 3  current AT addresses as listed "));
}

// The limit holds back new addresses only. Once K000 to K399 fill the table, A401 and Z402 are
// dropped, even when A401 comes a second time, while K000 and K399 go on counting and end at 3 and
// 2.
TEST_F(SearchTest, FourHundredAndFirstAddressIsNotAdded) {
  auto key = [](int i) {
    char name[8];
    // The zero filling keeps byte order the same as number order, so the expected entries can be
    // made in a plain loop.
    std::snprintf(name, sizeof name, "K%03d", i);
    return std::string(name);
  };
  std::vector<FixtureRecord> visited;
  for (int i = 0; i < 400; ++i) visited.push_back(atRecord(key(i)));
  visited.push_back(atRecord("A401"));  // would sort first
  visited.push_back(atRecord("K000"));
  visited.push_back(atRecord("Z402"));
  visited.push_back(atRecord("K399"));
  visited.push_back(atRecord("K000"));
  visited.push_back(atRecord("A401"));
  std::optional<std::string> reply = listing(fileVisitedInOrder(visited), "AT");
  ASSERT_TRUE(reply);

  std::vector<std::string> entries;
  for (int i = 0; i < 400; ++i) {
    int tally = i == 0 ? 3 : i == 399 ? 2 : 1;
    entries.push_back(key(i) +
                      std::string("   ").append(std::to_string(tally)));
  }
  EXPECT_EQ(*reply, listingTable(entries) +
                        summary(" 400  current AT addresses as listed "));
}

// For a command word other than AT or TO, the first record that passes the status and type tests
// ends the search with no reply file and with the white-pages file left open. Record 3 is met
// first and passes with either argument.
TEST_F(SearchTest, OtherCommandWordEndsAtTheFirstRecordThatPasses) {
  // Only the last record is current and of type B: it passes first.
  std::string file =
      whitePagesFile({atRecord("Q1AAA", 'U', 40), atRecord("Q2BBB", 'B', 0)});
  for (const char* argument : {"", "B"}) {
    SCOPED_TRACE(std::string("argument \"") + argument + "\"");
    EXPECT_EQ(listing(file, "XY", argument), std::nullopt);
    EXPECT_TRUE(files_.isOpen(kWhitePagesFileNumber))
        << "the white-pages file stays open as file number 1";
    EXPECT_EQ(files_.lowestFree(), 2);
  }
}

// If no record passes, the same command word ends like a normal search, with a count of 0 and the
// file closed. Argument U finds nothing because the one record of that type has status 40, above
// the limit of 33.
TEST_F(SearchTest, OtherCommandWordListsNothingWhenNoRecordPasses) {
  std::string file =
      whitePagesFile({atRecord("Q1AAA", 'U', 40), atRecord("Q2BBB", 'B', 0)});
  struct {
    const char* name;
    std::string bytes;
    const char* argument;
    std::string summaryRest;
  } cases[] = {
      {"empty file", "", "", " 0  current XY addresses as listed "},
      {"one record", file.substr(0, 272), "",
       " 0  current XY addresses as "
       "listed "},
      {"no record of the type", file, "U",
       " 0  current  Type (U) XY addresses as listed "},
      {"argument of two bytes", file, "BB",
       " 0  current  Type (BB) XY addresses as listed "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listing(c.bytes, "XY", c.argument),
              kCrLf + summary(c.summaryRest));
    EXPECT_FALSE(files_.isOpen(kWhitePagesFileNumber));
  }
}

// The old file is far longer than the reply, so any of its bytes left behind would show in the
// comparison. The listing helper cannot be used, as it removes the reply file first.
TEST_F(SearchTest, ReplyReplacesAnEarlierFileOfTheSameName) {
  writeFile(dir_.file("WP.DAT"), whitePagesFile({atRecord("Q1AAA")}));
  writeFile(dir_.file("U7.OUT"), std::string(5000, 'x'));
  searchWhitePages(files_, {"WP.DAT", "U7.OUT", ""}, "AT", "");
  EXPECT_EQ(readFile(dir_.file("U7.OUT")),
            listingCells({"Q1AAA  1"}) + kCrLf +
                "Korvan Found  1  current AT addresses as listed \r\n");
  EXPECT_FALSE(files_.isOpen(kWhitePagesFileNumber));
}

// The search opens the white pages under number 1, which is still taken here. The listing helper
// would hide this case by closing every file beforehand.
TEST_F(SearchTest, ConfigurationLeftAsFileOneIsClosedFirst) {
  writeFile(dir_.file("KORVAN.CFG"), "x\r\n");
  writeFile(dir_.file("WP.DAT"), whitePagesFile({atRecord("Q1AAA")}));
  files_.open(1, "KORVAN.CFG", FileMode::kInput);
  searchWhitePages(files_, {"WP.DAT", "U7.OUT", ""}, "AT", "");
  EXPECT_TRUE(readFile(dir_.file("U7.OUT")).starts_with("Q1AAA  1"));
}

// The first length is one byte short of 2^24 records, about 16777215.996. Single precision has
// only whole numbers there, so the count becomes 16777216 and is refused like the other two.
TEST_F(SearchTest, RecordCountOf2To24OrMoreIsError6BeforeAnyRead) {
  for (std::uint64_t length : {(1ull << 24) * 272 - 1, (1ull << 24) * 272,
                               (1ull << 24) * 272 + 5000}) {
    SCOPED_TRACE(std::string("file of ").append(std::to_string(length)) +
                 " bytes");
    // A sparse file: its length is all that counts.
    writeFile(dir_.file("BIG.DAT"), "");
    std::filesystem::resize_file(dir_.file("BIG.DAT"), length);
    files_.closeAll();
    // A record read would fail the run with another number.
    FailCall<testing::kPositionedReadCall> noReads(/*fromUse=*/1,
                                                   testing::kDeviceFault);
    // Zero stands for a search that returned without an error, which then fails the comparison
    // with 6.
    int error = 0;
    try {
      searchWhitePages(files_, {"BIG.DAT", "U7.OUT", ""}, "AT", "");
    } catch (const RunError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, 6);
    EXPECT_EQ(noReads.uses(), 0);
    EXPECT_FALSE(fileExists(dir_.file("U7.OUT")));
  }
}

}  // namespace
}  // namespace korvan
