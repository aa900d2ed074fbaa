/*
 * Checks the comparison of two lists of calls and the reading of such a list from a record file.
 * writeChanges prints a line for a difference and returns the counts that changeCountsText puts
 * into words. callRecordOf turns the bytes of one record into a CallRecord, and readCallRecords
 * does so for a file, leaving out its first record.
 */
#include "wptool/import_changes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "whitepages/record_text.h"

namespace korvan {
namespace {

CallRecord call(std::string to, std::string at, char type = 'U',
                bool current = true) {
  return {std::move(to), std::move(at), type, current};
}

TEST(ImportChangesTest, EachKindOfChangeIsOneLineAndCounted) {
  std::vector<CallRecord> before = {
      call("Q1AAA", "Q2BBS"),      call("Q1MOV", "Q2BBS"),
      call("Q1TYP", "Q2BBS"),      call("Q1OLD", "Q2BBS", 'U', false),
      call("Q1GON", "Q3BBS", 'B'), call("Q1ALL", "Q2BBS"),
      call("", "Q9BBS"),       // no TO address: no call
      call("Q1AAA", "Q7DUP"),  // a later record of a call: not compared
  };
  // The order differs from before on purpose: added and changed lines come in the order of this
  // list, and the gone call comes last.
  std::vector<CallRecord> after = {
      call("Q1NEW", "Q4BBS", 'G', false),
      call("Q1ALL", "", 'B', false),
      call("Q1AAA", "Q2BBS"),
      call("Q1OLD", "Q2BBS"),
      call("Q1TYP", "Q2BBS", 'B'),
      call("Q1MOV", "Q5BBS"),
  };
  std::ostringstream out;
  ChangeCounts counts = writeChanges(before, after, out);
  EXPECT_EQ(out.str(),
            "added Q1NEW: AT Q4BBS, type G, stale\n"
            "changed Q1ALL: AT (none), was Q2BBS, type B, was U, turned "
            "stale\n"
            "changed Q1OLD: turned current\n"
            "changed Q1TYP: type B, was U\n"
            "changed Q1MOV: AT Q5BBS, was Q2BBS\n"
            "gone Q1GON: AT Q3BBS, type B, current\n");
  // One call can count under several headings. Q1ALL has a new AT address, a new type and turned
  // stale, so seven distinct calls give counts that add up to 9. The second Q1AAA adds nothing.
  ChangeCounts expected;
  expected.added = 1;
  expected.gone = 1;
  expected.atChanged = 2;
  expected.typeChanged = 2;
  expected.turnedStale = 1;
  expected.turnedCurrent = 1;
  expected.unchanged = 1;
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(changeCountsText(counts),
            "1 added, 1 gone, 2 with a new AT address, 2 with a new type, 1 "
            "turned stale, 1 turned current, 1 unchanged");
}

TEST(ImportChangesTest, ControlBytesOfAFileAreShownEscaped) {
  std::ostringstream out;
  writeChanges({}, {call("Q1\x1b", "A\x07", '\0')}, out);
  EXPECT_EQ(out.str(), "added Q1\\x1B: AT A\\x07, type \\x00, current\n");
}

TEST(ImportChangesTest, RecordsAreReadAsAListingReadsThem) {
  RecordImage image;
  image.type = 'u';
  image.status = 33;
  image.toLength = 200;  // the whole area
  image.toText = {'Q', '1', 'A', 'B', 'C', 'D'};
  image.atLength = 3;
  image.atText = {'Q', '2', 'B', 'B', 'S'};
  RecordBuffer record;
  fillRecordBytes(image, record);
  EXPECT_EQ(callRecordOf(record), call("Q1ABCD", "Q2B", 'u', true));
  // The same limit as in a listing: 33 was current above, 34 is stale.
  image.status = 34;
  fillRecordBytes(image, record);
  EXPECT_FALSE(callRecordOf(record).current);
}

TEST(ImportChangesTest, AFileIsReadFromRecordTwoAndAMissingOneIsEmpty) {
  testing::TempDir dir;
  std::string path = (dir.path() / "WP.DAT").string();
  // Must run before the file is written below: a missing file gives an empty list, while a path
  // that cannot be read as a file gives no list.
  ASSERT_TRUE(readCallRecords(path));
  EXPECT_TRUE(readCallRecords(path)->empty()) << "a file not there yet";

  std::string bytes;
  RecordImage header;
  header.toLength = 5;
  header.toText = {'H', 'E', 'A', 'D', 'R'};
  appendRecordFileBytes(header, bytes);
  RecordImage user = header;
  user.toText = {'Q', '1', 'A', 'A', 'A'};
  appendRecordFileBytes(user, bytes);
  user.toText = {'Q', '1', 'B', 'B', 'B'};
  // The TO area takes bytes 10 to 15, so 16 bytes end just before the AT length byte. That byte
  // then reads as 00h, which is why the AT address is expected empty. The file is 272 + 272 + 16 =
  // 560 bytes long.
  user.size = 16;  // a part-record, up to its TO address
  appendRecordFileBytes(user, bytes);
  testing::writeFile(path, bytes);
  std::optional<std::vector<CallRecord>> records = readCallRecords(path);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].to, "Q1AAA");
  EXPECT_EQ((*records)[1], call("Q1BBB", "", '\0', true));

  EXPECT_FALSE(readCallRecords(dir.path().string())) << "a directory";
}

}  // namespace
}  // namespace korvan
