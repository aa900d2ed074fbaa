#include "whitepages/record_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korvan {
namespace {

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

TEST(RecordTextTest, FileBytesAreTheFieldsWithEveryOtherByte00h) {
  RecordImage original = image('U', 33, 200, "Q1AAA", 12, "ABCDEFGHIJ");
  std::string bytes;
  appendRecordFileBytes(original, bytes);
  std::string expected(272, '\0');
  expected[2] = 'U';
  expected[3] = 33;
  expected[9] = static_cast<char>(200);
  expected.replace(10, 5, "Q1AAA");
  expected[16] = 12;
  expected.replace(17, 10, "ABCDEFGHIJ");
  EXPECT_EQ(bytes, expected);

  original.size = 100;
  appendRecordFileBytes(original, bytes);
  EXPECT_EQ(bytes, expected + expected.substr(0, 100));

  RecordBuffer record;
  std::copy(expected.begin(), expected.end(), record.begin());
  original.size = 100;
  EXPECT_EQ(recordImageOf(record, 100), original);
}

}  // namespace
}  // namespace korvan
