/*
 * Checks three functions without opening a file: holdsCall matches a call against a record's TO
 * address, listingReads tells whether a listing reaches a record number, and foundLine words the
 * result. Records are built in memory, and file lengths are plain numbers. foundLine is handed its
 * listing flag directly, so its cases do not depend on listingReads.
 */
#include "wptool/find_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whitepages/record_text.h"

namespace korvan {
namespace {

// toLength is given apart from the text so that a case can make the two disagree. The copies check
// no bounds: to and at must fit toText and atText.
RecordBuffer record(char type, std::uint8_t status, std::string to,
                    std::string at, std::uint8_t toLength) {
  RecordImage image;
  image.type = static_cast<std::uint8_t>(type);
  image.status = status;
  image.toLength = toLength;
  std::copy(to.begin(), to.end(), image.toText.begin());
  image.atLength = static_cast<std::uint8_t>(at.size());
  std::copy(at.begin(), at.end(), image.atText.begin());
  RecordBuffer bytes;
  fillRecordBytes(image, bytes);
  return bytes;
}

RecordBuffer record(std::string to, std::uint8_t status = 0) {
  // Taken before the move: arguments are evaluated in no fixed order, so a size read inside the
  // call could be that of an emptied string.
  auto length = static_cast<std::uint8_t>(to.size());
  return record('U', status, std::move(to), "Q2BBS", length);
}

TEST(FindCommandTest, ACallIsTheToAddressAsItsLengthByteGivesIt) {
  struct Case {
    const char* name;
    RecordBuffer bytes;
    const char* call;
    bool holds;
  } cases[] = {
      {"the same", record("Q1ABC"), "Q1ABC", true},
      {"letters in another case", record("q1abc"), "Q1aBC", true},
      {"a blank after the address", record("Q1ABC "), "Q1ABC", true},
      {"a longer address", record("Q1ABCD"), "Q1ABC", false},
      {"a length byte that cuts the address",
       record('U', 0, "Q1ABCD", "Q2BBS", 5), "Q1ABC", true},
      {"bytes past the length byte", record('U', 0, "Q1ABCD", "", 5), "Q1ABCD",
       false},
      {"a length byte beyond the area", record('U', 0, "Q1ABCD", "", 200),
       "Q1ABCD", true},
      {"a call too long for a TO address", record("Q1ABCD"), "Q1ABCDE", false},
      {"no TO address", record(""), "Q1ABC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holdsCall(c.bytes, c.call), c.holds);
  }
}

// The expected reads fit a count going down by one from length / 272 while it is at least 2,
// halves rounded to even: 6.5, 5.5, 4.5, 3.5, 2.5 give 6, 6, 4, 4, 2, so 3 and 5 are skipped.
TEST(FindCommandTest, TheRecordsAListingReadsFollowTheFilesLength) {
  // Each case's read list answers these numbers place by place, so both places of the 3 must
  // agree.
  const std::vector<std::uint64_t> numbers = {1, 2, 3, 3, 4, 5, 6, 7};
  struct Case {
    const char* name;
    std::uint64_t length;
    std::vector<bool> read;
  } cases[] = {
      {"six whole records: 6 down to 2",
       6 * 272,
       {false, true, true, true, true, true, true, false}},
      {"and a quarter record: still 6 down to 2",
       6 * 272 + 68,
       {false, true, true, true, true, true, true, false}},
      {"and half a record: 6, 6, 4, 4, 2",
       6 * 272 + 136,
       {false, true, false, false, true, false, true, false}},
      {"and three quarters: 7 down to 3",
       6 * 272 + 204,
       {false, false, true, true, true, true, true, true}},
      {"one record: none",
       272,
       {false, false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> read;
    for (std::uint64_t n : numbers) read.push_back(listingReads(n, c.length));
    EXPECT_EQ(read, c.read);
  }
}

// Status 33 is the last that counts as current. With the flag false, record 1 gets a reason of its
// own and record 3 the one about the file's length.
TEST(FindCommandTest, TheLineSaysWhetherAListingCountsTheRecord) {
  EXPECT_EQ(foundLine("Q1ABC", 5, record("Q1ABC"), true),
            "Q1ABC: record 5: TO Q1ABC, AT Q2BBS, type U, status 0: current");
  EXPECT_EQ(foundLine("q1abc", 7, record("Q1ABC", 33), true),
            "q1abc: record 7: TO Q1ABC, AT Q2BBS, type U, status 33: current");
  EXPECT_EQ(foundLine("Q1ABC", 9, record("Q1ABC", 34), true),
            "Q1ABC: record 9: TO Q1ABC, AT Q2BBS, type U, status 34: not "
            "current (status 34 and above are not listed)");
  EXPECT_EQ(foundLine("Q1ABC", 1, record("Q1ABC"), false),
            "Q1ABC: record 1: TO Q1ABC, AT Q2BBS, type U, status 0: never "
            "listed (record 1 is the host's own)");
  EXPECT_EQ(foundLine("Q1ABC", 3, record("Q1ABC"), false),
            "Q1ABC: record 3: TO Q1ABC, AT Q2BBS, type U, status 0: never "
            "listed (a listing does not read this record of a file of this "
            "length)");
  // Control bytes must come out escaped, in the call as in the record's fields, and an empty AT
  // address as (none).
  EXPECT_EQ(foundLine("Q1\x1b", 2, record('\x07', 0, "Q1\x1b", "", 3), true),
            "Q1\\x1B: record 2: TO Q1\\x1B, AT (none), type \\x07, status 0: "
            "current");
}

}  // namespace
}  // namespace korvan
