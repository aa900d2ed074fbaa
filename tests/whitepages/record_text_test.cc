/*
 * Checks that a record image is written to fixed offsets, cut to its size, and read back as an
 * equal image.
 */
#include "whitepages/record_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korvan {
namespace {

TEST(RecordTextTest, FileBytesAreTheFieldsWithEveryOtherByte00h) {
  RecordImage original;
  original.type = 'U';
  original.status = 33;
  original.toLength = 200;
  original.toText = {'Q', '1', 'A', 'A', 'A'};
  original.atLength = 12;
  original.atText = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};
  std::string bytes;
  appendRecordFileBytes(original, bytes);
  std::string expected(272, '\0');
  expected[2] = 'U';
  expected[3] = 33;
  // The length byte goes out as it stands, though 200 is far more than the text holds.
  expected[9] = static_cast<char>(200);
  expected.replace(10, 5, "Q1AAA");
  expected[16] = 12;
  expected.replace(17, 10, "ABCDEFGHIJ");
  EXPECT_EQ(bytes, expected);

  original.size = 100;
  appendRecordFileBytes(original, bytes);
  // The second call appends after the bytes already there, and size 100 keeps just the record's
  // first 100 bytes.
  EXPECT_EQ(bytes, expected + expected.substr(0, 100));

  RecordBuffer record;
  std::copy(expected.begin(), expected.end(), record.begin());
  original.size = 100;
  EXPECT_EQ(recordImageOf(record, 100), original);
}

}  // namespace
}  // namespace korvan
