#include "whitepages/whitepages_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "support/host_calls.h"
#include "support/run_error_number.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::errorOf;
using testing::FailCall;
using testing::fileExists;
using testing::readFile;
using testing::runningAsRoot;
using testing::TempDir;
using testing::writeFile;

// A record whose every byte is set and differs from its neighbours, so that
// a field read from the wrong offset shows.
RecordBuffer patternedRecord() {
  RecordBuffer record;
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    record[i] = static_cast<char>(0x41 + i % 58);
  }
  return record;
}

std::string asString(const RecordBuffer& record) {
  return std::string(record.data(), record.size());
}

// Record n of a numbered file: byte i is (n * 7 + i) mod 251 + 1, never
// 00h, so a byte read as 00h is one that lies past the end.
std::string numberedRecord(std::uint64_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    bytes += static_cast<char>((n * 7 + i) % 251 + 1);
  }
  return bytes;
}

// A file of count numbered records.
std::string numberedRecords(std::size_t count) {
  std::string bytes;
  for (std::size_t n = 1; n <= count; ++n) bytes += numberedRecord(n);
  return bytes;
}

class WhitePagesFileTest : public ::testing::Test {
 protected:
  void open(const std::string& name) { openWhitePagesFile(files_, name); }

  RecordBuffer read(std::uint64_t n) {
    RecordBuffer buffer;
    buffer.fill('\xAA');  // a read must overwrite every byte
    readWhitePagesRecord(files_, n, buffer);
    return buffer;
  }

  TempDir dir_;
  testing::HostFileSystem fileSystem_;
  FileTable files_{fileSystem_};
};

TEST(WhitePagesDecodeTest, TypeAndStatusComeFromBytesTwoAndThree) {
  RecordBuffer record = patternedRecord();
  record[2] = 'u';
  record[3] = '\xFF';
  WhitePagesRecord decoded = decodeWhitePagesRecord(record);
  EXPECT_EQ(decoded.type, 'u');
  EXPECT_EQ(decoded.status, 255) << "the status is an unsigned byte";
}

TEST(WhitePagesDecodeTest, AddressesTakeAsManyBytesAsTheirLengthAllows) {
  struct {
    std::uint8_t toLength;
    std::uint8_t atLength;
    std::size_t toTaken;
    std::size_t atTaken;
  } cases[] = {
      {0, 0, 0, 0},    {1, 1, 1, 1},      {3, 3, 3, 3},
      {5, 9, 5, 9},    {6, 10, 6, 10},    {7, 11, 6, 10},
      {9, 200, 6, 10}, {255, 255, 6, 10}, {200, 7, 6, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("toLength ").append(std::to_string(c.toLength)) +
                 ", atLength " + std::to_string(c.atLength));
    RecordBuffer record = patternedRecord();
    record[9] = static_cast<char>(c.toLength);
    record[16] = static_cast<char>(c.atLength);
    std::string bytes = asString(record);
    WhitePagesRecord decoded = decodeWhitePagesRecord(record);
    EXPECT_EQ(decoded.toAddress, bytes.substr(10, c.toTaken));
    EXPECT_EQ(decoded.atAddress, bytes.substr(17, c.atTaken));
  }
}

TEST(WhitePagesDecodeTest, AddressesKeepCaseBlanksAndEveryByteValue) {
  RecordBuffer record{};
  record[9] = 6;
  std::string to = std::string(" q\0\x80\xFF ", 6);
  std::copy(to.begin(), to.end(), record.begin() + 10);
  record[16] = 10;
  std::string at(10, ' ');
  std::copy(at.begin(), at.end(), record.begin() + 17);
  WhitePagesRecord decoded = decodeWhitePagesRecord(record);
  EXPECT_EQ(decoded.toAddress, to);
  EXPECT_EQ(decoded.atAddress, at);
}

TEST(WhitePagesDecodeTest, AllZeroRecordIsTypeZeroStatusZeroNoAddresses) {
  RecordBuffer record{};
  WhitePagesRecord decoded = decodeWhitePagesRecord(record);
  EXPECT_EQ(decoded.type, '\0');
  EXPECT_EQ(decoded.status, 0);
  EXPECT_TRUE(decoded.toAddress.empty());
  EXPECT_TRUE(decoded.atAddress.empty());
}

// The expected values are the binary32 values nearest to length / 272,
// worked out by hand in exact arithmetic; halfway cases go to the even one.
TEST(WhitePagesRecordCountTest, IsTheNearestSinglePrecisionQuotient) {
  struct {
    std::uint64_t length;
    float count;
  } cases[] = {
      {0, 0.0f},
      {271, 0x1.fe1e1ep-1f},  // about 0.996
      {272, 1.0f},
      {543, 0x1.ff0f1p+0f},  // about 1.996
      {544, 2.0f},
      {1632, 6.0f},
      {1700, 6.25f},
      {1768, 6.5f},
      {1832, 0x1.af0f1p+2f},   // about 6.74
      {1732, 0x1.978788p+2f},  // about 6.37
      {1496, 5.5f},
      // 2^22 + 0.25 lies halfway between two values 0.5 apart.
      {(1ull << 22) * 272 + 68, 4194304.0f},
      // 2^23 + 0.5 and 2^23 + 1.5 are halfway between whole numbers.
      {(1ull << 23) * 272 + 136, 8388608.0f},
      {((1ull << 23) + 1) * 272 + 136, 8388610.0f},
      {(1ull << 23) * 272 + 137, 8388609.0f},
      {(1ull << 24) * 272 - 1, 16777216.0f},
      {(1ull << 24) * 272, 16777216.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("length ").append(std::to_string(c.length)));
    EXPECT_EQ(recordCountForLength(c.length), c.count);
  }
}

TEST_F(WhitePagesFileTest, RecordCountOfRealFilesBelowTwoRecordsAndAbove) {
  struct {
    std::size_t length;
    float count;
  } cases[] = {
      {0, 0.0f},   {271, 0x1.fe1e1ep-1f}, {272, 1.0f}, {543, 0x1.ff0f1p+0f},
      {544, 2.0f}, {1768, 6.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("file of ").append(std::to_string(c.length)) +
                 " bytes");
    writeFile(dir_.file("WP.DAT"), std::string(c.length, 'x'));
    open("WP.DAT");
    EXPECT_EQ(whitePagesRecordCount(files_), c.count);
    closeWhitePagesFile(files_);
  }
}

TEST_F(WhitePagesFileTest, RecordsAreReadAtTheirPlaceAndPastTheEndAs00h) {
  std::string bytes = numberedRecords(3) + std::string(100, '\x07');
  writeFile(dir_.file("WP.DAT"), bytes);
  open("WP.DAT");
  for (std::uint64_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(std::string("record ").append(std::to_string(n)));
    EXPECT_EQ(asString(read(n)), bytes.substr((n - 1) * 272, 272));
  }
  std::string partRecord = asString(read(4));
  EXPECT_EQ(partRecord, std::string(100, '\x07') + std::string(172, '\0'));
  for (std::uint64_t n : {5, 6, 1000000}) {
    SCOPED_TRACE(std::string("record ").append(std::to_string(n)) +
                 ", wholly past the end");
    RecordBuffer record = read(n);
    EXPECT_EQ(asString(record), std::string(272, '\0'));
    WhitePagesRecord decoded = decodeWhitePagesRecord(record);
    EXPECT_EQ(decoded.type, '\0');
    EXPECT_EQ(decoded.status, 0);
    EXPECT_TRUE(decoded.toAddress.empty() && decoded.atAddress.empty());
  }
}

TEST_F(WhitePagesFileTest, BlockReaderGivesTheSameBytesAsOneReadPerRecord) {
  // More than two blocks, a part-record at the end and positions asked for
  // the way a fractional record count asks for them: some twice, some
  // skipped, across block boundaries.
  const std::size_t whole = 2 * BackwardRecordReader::kRecordsPerBlock + 17;
  writeFile(dir_.file("WP.DAT"), numberedRecords(whole) + "tail");
  open("WP.DAT");
  std::vector<std::uint64_t> order = {whole + 2, whole + 1};
  for (std::uint64_t n = whole; n >= 1; --n) {
    order.push_back(n);
    if (n % 97 == 0) order.push_back(n);
    if (n % 89 == 0 && n > 1) --n;
  }
  BackwardRecordReader reader(files_);
  for (std::uint64_t n : order) {
    RecordBytes fromBlock = reader.record(n);
    std::string expected = asString(read(n));
    ASSERT_EQ(std::string(fromBlock.data(), fromBlock.size()), expected)
        << "record " << n;
  }
}

// Past 2 GiB and 4 GiB a file offset no longer fits 32 bits, signed or
// unsigned: the count and the reads must still reach the end of the file,
// on 32-bit targets too. The files are sparse, with numbered records at the
// places that show a cut offset: where the boundary falls, and the last.
TEST_F(WhitePagesFileTest, FilesPastTwoAndFourGibibytesAreReadToTheirEnd) {
  for (std::uint64_t boundary : {1ull << 31, 1ull << 32}) {
    const std::uint64_t count = boundary / kRecordSize + 3;
    const std::uint64_t acrossBoundary = boundary / kRecordSize + 1;
    SCOPED_TRACE(std::to_string(count) + " records");
    const std::string path = dir_.file("WP.DAT");
    writeFile(path, "");
    std::filesystem::resize_file(path, count * kRecordSize);
    std::vector<std::uint64_t> placed = {acrossBoundary - 1, acrossBoundary,
                                         count};
    {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      for (std::uint64_t n : placed) {
        file.seekp(static_cast<std::streamoff>((n - 1) * kRecordSize));
        file.write(numberedRecord(n).data(), kRecordSize);
      }
      ASSERT_TRUE(file.flush()) << "cannot write " << path;
    }
    open("WP.DAT");
    EXPECT_EQ(whitePagesRecordCount(files_), static_cast<float>(count));
    BackwardRecordReader reader(files_);
    for (auto n = placed.rbegin(); n != placed.rend(); ++n) {
      SCOPED_TRACE("record " + std::to_string(*n));
      EXPECT_EQ(asString(read(*n)), numberedRecord(*n));
      RecordBytes fromBlock = reader.record(*n);
      EXPECT_EQ(std::string(fromBlock.data(), fromBlock.size()),
                numberedRecord(*n));
    }
    EXPECT_EQ(asString(read(count + 1)), std::string(kRecordSize, '\0'));
    closeWhitePagesFile(files_);
    std::filesystem::remove(path);
  }
}

TEST_F(WhitePagesFileTest, MissingFileIsCreatedEmptyInItsDirectory) {
  open("NEW.DAT");
  EXPECT_EQ(whitePagesRecordCount(files_), 0.0f);
  EXPECT_EQ(asString(read(2)), std::string(272, '\0'));
  closeWhitePagesFile(files_);
  ASSERT_TRUE(fileExists(dir_.file("NEW.DAT")));
  EXPECT_EQ(std::filesystem::file_size(dir_.file("NEW.DAT")), 0u);
}

TEST_F(WhitePagesFileTest, OpenIsFileNumberOneAndCloseFreesIt) {
  open("WP.DAT");
  EXPECT_TRUE(files_.isOpen(kWhitePagesFileNumber));
  EXPECT_EQ(files_.lowestFree(), 2);
  closeWhitePagesFile(files_);
  EXPECT_FALSE(files_.isOpen(kWhitePagesFileNumber));
}

TEST_F(WhitePagesFileTest, FailuresToOpenCarryTheirErrorNumbers) {
  std::filesystem::create_directory(dir_.file("SUB"));
  struct {
    const char* path;
    int error;
  } cases[] = {
      {"MISSING/WP.DAT", 76},  // through a missing directory
      {"SUB", 75},             // a directory where the file is expected
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(errorOf([&] { open(c.path); }), c.error);
    EXPECT_FALSE(files_.isOpen(kWhitePagesFileNumber));
  }
  EXPECT_FALSE(fileExists(dir_.file("MISSING")));
}

TEST_F(WhitePagesFileTest, NoFileHandleLeftIsError67) {
  FailCall<testing::kOpenCall> noHandle(/*fromUse=*/1, testing::kNoHandleFault,
                                        /*failures=*/1);
  EXPECT_EQ(errorOf([&] { open("WP.DAT"); }), 67);
}

// Root may write any file, so refused write access is arranged by making
// the read-and-write open fail as a read-only file makes it fail.
TEST_F(WhitePagesFileTest, WriteAccessRefusedFallsBackToReadingOnly) {
  for (int refusal : testing::kWriteRefusedFaults) {
    SCOPED_TRACE(std::string("first open fails with error ")
                     .append(std::to_string(refusal)));
    std::string bytes = numberedRecords(2);
    writeFile(dir_.file("WP.DAT"), bytes);
    FailCall<testing::kOpenCall> refused(/*fromUse=*/1, refusal,
                                         /*failures=*/1);
    open("WP.DAT");
    EXPECT_EQ(whitePagesRecordCount(files_), 2.0f);
    EXPECT_EQ(asString(read(2)), bytes.substr(272));
    closeWhitePagesFile(files_);
    EXPECT_EQ(readFile(dir_.file("WP.DAT")), bytes);
  }
}

TEST_F(WhitePagesFileTest, ReadOnlyFileIsReadWithoutWriteAccess) {
  if (runningAsRoot()) {
    GTEST_SKIP() << "root may write a read-only file";
  }
  std::string bytes = numberedRecords(2);
  writeFile(dir_.file("WP.DAT"), bytes);
  chmod(dir_.file("WP.DAT").c_str(), 0444);
  open("WP.DAT");
  EXPECT_EQ(whitePagesRecordCount(files_), 2.0f);
  EXPECT_EQ(asString(read(2)), bytes.substr(272));
}

}  // namespace
}  // namespace korvan
