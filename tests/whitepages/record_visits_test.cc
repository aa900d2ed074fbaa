#include "whitepages/record_visits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "support/host_calls.h"
#include "support/run_error_number.h"
#include "support/temp_dir.h"
#include "whitepages/split_tally.h"
#include "whitepages/whitepages_file.h"

namespace korvan {
namespace {

using testing::errorOf;
using testing::FailCall;
using testing::TempDir;
using testing::writeFile;

constexpr std::uint64_t kBlock = BackwardRecordReader::kRecordsPerBlock;

// The host's file system, whose white-pages file is cut to a length just
// before the walk takes a chosen block, viewed or read, as another program
// might cut it under a run: blocks are counted as the walk takes them,
// from the first, and a view's scan that the cut ended is noted.
class CuttingFiles : public testing::HostFileSystem {
 public:
  CuttingFiles(std::string path, RecordAccess access)
      : path_(std::move(path)), access_(access) {}

  void cutBefore(std::uint64_t block, std::uint64_t length) {
    std::lock_guard<std::mutex> hold(lock_);
    cutBlock_ = block;
    cutLength_ = length;
    blocksTaken_ = 0;
  }
  int scansCutShort() const { return scansCutShort_; }
  bool viewed() const { return viewed_; }

  std::unique_ptr<FileView> view(int handle, std::uint64_t offset,
                                 std::size_t size) override {
    if (access_ == RecordAccess::kRead) return nullptr;
    std::unique_ptr<FileView> view =
        testing::HostFileSystem::view(handle, offset, size);
    if (!view) return nullptr;
    viewed_ = true;
    return std::make_unique<CuttingView>(*this, std::move(view));
  }
  std::size_t readAt(int handle, std::uint64_t offset, char* buffer,
                     std::size_t size) override {
    // Without a view each reading is a block; with one, only the reading
    // of a block whose view's scan was cut short, which is no block of its
    // own.
    if (!viewed_) blockTaken();
    return testing::HostFileSystem::readAt(handle, offset, buffer, size);
  }

 private:
  class CuttingView : public FileView {
   public:
    CuttingView(CuttingFiles& files, std::unique_ptr<FileView> view)
        : files_(files), view_(std::move(view)) {}
    const char* bytes() const override { return view_->bytes(); }
    bool scanned(const std::function<void()>& scan) const override {
      files_.blockTaken();
      bool whole = view_->scanned(scan);
      if (!whole) ++files_.scansCutShort_;
      return whole;
    }
    void release(std::size_t offset, std::size_t size) noexcept override {
      view_->release(offset, size);
    }

   private:
    CuttingFiles& files_;
    std::unique_ptr<FileView> view_;
  };

  // The pieces of a split walk take blocks at once: one that takes a block
  // after the cut's waits for the cut.
  void blockTaken() {
    std::lock_guard<std::mutex> hold(lock_);
    if (++blocksTaken_ == cutBlock_) {
      std::filesystem::resize_file(path_, cutLength_);
    }
  }

  std::string path_;
  RecordAccess access_;
  std::uint64_t cutBlock_ = 0;  // none
  std::uint64_t cutLength_ = 0;
  std::uint64_t blocksTaken_ = 0;
  std::atomic<int> scansCutShort_ = 0;
  std::mutex lock_;
  std::atomic<bool> viewed_ = false;
};

// Record n: byte i is (n * 13 + i) mod 251 + 1, never 00h.
std::string numberedRecords(std::uint64_t count) {
  std::string bytes;
  for (std::uint64_t n = 1; n <= count; ++n) {
    for (std::size_t i = 0; i < kRecordSize; ++i) {
      bytes += static_cast<char>((n * 13 + i) % 251 + 1);
    }
  }
  return bytes;
}

// A record's key: eight of its bytes, with one past the end of the file
// as 00h.
AddressKey keyOf(RecordBytes record) {
  AddressKey key;
  std::memcpy(&key, record.data() + 260, sizeof key);
  return key;
}

class RecordVisitsTest : public ::testing::TestWithParam<RecordAccess> {
 protected:
  // The keys of a walk over the file, cut to cutLength before the walk
  // takes block cutBlock (0: never).
  std::vector<AddressKey> walkedKeys(const std::string& file,
                                     std::uint64_t cutBlock,
                                     std::uint64_t cutLength) {
    writeFile(path_, file);
    files_.closeAll();
    openWhitePagesFile(files_, path_);
    cutting_.cutBefore(cutBlock, cutLength);
    std::vector<AddressKey> keys;
    visitKeys(
        files_, VisitingOrder(whitePagesRecordCount(files_)), keyOf,
        [&](AddressKey key) { keys.push_back(key); }, GetParam());
    return keys;
  }

  // The keys a walk over an uncut file of the same records gives, where
  // each record of a block taken at or after the cut has its bytes from
  // cutLength on as 00h: a cut file reads as it reads without a view.
  std::vector<AddressKey> keysAfterCut(const std::string& file,
                                       std::uint64_t cutBlock,
                                       std::uint64_t cutLength) {
    std::uint64_t records = file.size() / kRecordSize;
    std::vector<AddressKey> keys;
    for (std::uint64_t n = records; n >= 2; --n) {
      std::string record = file.substr((n - 1) * kRecordSize, kRecordSize);
      std::uint64_t block = (records - n) / kBlock + 1;
      for (std::size_t i = 0; i < kRecordSize; ++i) {
        if (block >= cutBlock && (n - 1) * kRecordSize + i >= cutLength) {
          record[i] = '\0';
        }
      }
      keys.push_back(keyOf(RecordBytes(record.data(), kRecordSize)));
    }
    return keys;
  }

  // Where a view was asked for and the host gave none, the walk read the
  // file, and the case is the reading's again.
  bool viewedAsAsked() const {
    return GetParam() == RecordAccess::kRead || cutting_.viewed();
  }

  TempDir dir_;
  std::string path_ = dir_.file("WP.DAT");
  CuttingFiles cutting_{path_, GetParam()};
  FileTable files_{cutting_};
};

TEST_P(RecordVisitsTest, AFileCutUnderTheWalkReadsAsItDoesWithoutAView) {
  const std::string file = numberedRecords(5 * kBlock + 300);
  const std::uint64_t records = 5 * kBlock + 300;
  struct {
    const char* name;
    std::uint64_t cutBlock;
    std::uint64_t cutLength;
  } cases[] = {
      // Within the third block, in a record and off every page boundary.
      {"in the third block", 3, (records - 2 * kBlock - 700) * kRecordSize + 5},
      // Below the block taken next: it, and what follows, read as cut.
      {"below the next block", 3, (records - 4 * kBlock) * kRecordSize},
      {"to nothing, before the first block", 1, 0},
      {"to half, before the first block", 1, file.size() / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walkedKeys(file, c.cutBlock, c.cutLength),
              keysAfterCut(file, c.cutBlock, c.cutLength));
  }
  if (!viewedAsAsked()) GTEST_SKIP() << "this host maps no file";
  if (GetParam() == RecordAccess::kViewed) {
    EXPECT_GT(cutting_.scansCutShort(), 0);
  }
}

TEST_P(RecordVisitsTest, AnUncutFileReadsTheSameViewedOrRead) {
  const std::string file = numberedRecords(3 * kBlock + 17) + "tail";
  EXPECT_EQ(walkedKeys(file, 0, 0), keysAfterCut(file, 0, file.size()));
  if (!viewedAsAsked()) GTEST_SKIP() << "this host maps no file";
  EXPECT_EQ(cutting_.scansCutShort(), 0);
}

// A read that fails after the cut raises what the read raises without a
// view: the same error number reaches the trap.
TEST_P(RecordVisitsTest, AFailedReadAfterACutRaisesTheReadsError) {
  const std::string file = numberedRecords(3 * kBlock);
  int expected = 0;
  {
    FailCall<testing::kPositionedReadCall> failing(/*fromUse=*/1,
                                                   testing::kDeviceFault);
    expected = errorOf([&] {
      files_.closeAll();
      openWhitePagesFile(files_, path_);
      std::vector<std::byte> buffer(kRecordSize);
      files_.readAt(kWhitePagesFileNumber, 0,
                    reinterpret_cast<char*>(buffer.data()), buffer.size());
    });
  }
  ASSERT_NE(expected, 0);
  FailCall<testing::kPositionedReadCall> failing(/*fromUse=*/1,
                                                 testing::kDeviceFault);
  EXPECT_EQ(errorOf([&] { walkedKeys(file, 2, kRecordSize * kBlock); }),
            expected);
}

// The split walk's pieces view their parts at once; a cut before any of
// them takes a block reaches every piece as the reading does.
TEST_P(RecordVisitsTest, PiecesOfACutFileTallyAsTheReading) {
  const std::uint64_t records = 6 * kBlock + 11;
  const std::string file = numberedRecords(records);
  const AddressKeyReader keys(kAtAddressField);
  auto atKey = [&](RecordBytes record) { return keys.key(record); };
  auto tally = [&](const std::string& bytes, std::uint64_t cutBlock) {
    writeFile(path_, bytes);
    files_.closeAll();
    openWhitePagesFile(files_, path_);
    cutting_.cutBefore(cutBlock, file.size() / 3);
    VisitingOrder order(whitePagesRecordCount(files_));
    std::vector<TallyEntry> entries = splitTally(files_, order, 4, atKey);
    std::vector<std::pair<AddressKey, std::uint64_t>> pairs;
    for (const TallyEntry& e : entries) pairs.emplace_back(e.key, e.tally);
    return pairs;
  };
  std::string zeroed = file;
  std::fill(zeroed.begin() + file.size() / 3, zeroed.end(), '\0');
  auto expected = tally(zeroed, 0);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(tally(file, 1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    ViewedAndRead, RecordVisitsTest,
    ::testing::Values(RecordAccess::kViewed, RecordAccess::kRead),
    [](const ::testing::TestParamInfo<RecordAccess>& info) {
      return info.param == RecordAccess::kViewed ? "Viewed" : "Read";
    });

TEST(RecordAccessTest, FilesOfAFewRecordsAndVeryLongOnesAreRead) {
  EXPECT_EQ(recordAccessFor(0), RecordAccess::kRead);
  EXPECT_EQ(recordAccessFor(kLeastViewedPositions - 1), RecordAccess::kRead);
  EXPECT_EQ(recordAccessFor(kLeastViewedPositions), RecordAccess::kViewed);
  EXPECT_EQ(recordAccessFor(kMostViewedPositions), RecordAccess::kViewed);
  EXPECT_EQ(recordAccessFor(kMostViewedPositions + 1), RecordAccess::kRead);
}

}  // namespace
}  // namespace korvan
