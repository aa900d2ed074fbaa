#include "whitepages/split_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/parallel_pieces.h"
#include "support/host_calls.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"
#include "whitepages/record_generator.h"
#include "whitepages/whitepages_file.h"
#include "whitepages/whitepages_format.h"

namespace korvan {
namespace {

using testing::FixtureRecord;
using testing::TempDir;
using testing::whitePagesFile;
using testing::writeFile;

using Entries = std::vector<std::pair<AddressKey, std::uint64_t>>;

Entries asPairs(const std::vector<TallyEntry>& entries) {
  Entries pairs;
  for (const TallyEntry& entry : entries) {
    pairs.emplace_back(entry.key, entry.tally);
  }
  return pairs;
}

std::string generatedFile(std::uint64_t records, std::uint32_t keys,
                          std::uint64_t seed) {
  std::string bytes;
  GeneratorSettings settings;
  settings.records = records;
  settings.keys = keys;
  settings.seed = seed;
  generateWhitePages(settings, [&](std::string_view block) { bytes += block; });
  return bytes;
}

// Records visited in the given order (the file holds them backwards, after
// record 1, which no walk visits), each with the AT address given.
std::string visitedInOrder(const std::vector<std::string>& addresses) {
  std::vector<FixtureRecord> records;
  for (auto at = addresses.rbegin(); at != addresses.rend(); ++at) {
    records.push_back({'U', 0, "", *at});
  }
  return whitePagesFile(records);
}

class SplitTallyTest : public ::testing::Test {
 protected:
  // The single walk's entries and those of the walk in each number of
  // pieces, over the file's AT addresses of current records.
  void expectEveryPieceCountGivesTheSingleWalk(const std::string& file) {
    writeFile(dir_.file("WP.DAT"), file);
    files_.closeAll();
    openWhitePagesFile(files_, "WP.DAT");
    VisitingOrder order(whitePagesRecordCount(files_));
    const AddressKeyReader keys(kAtAddressField);
    auto keyOf = [&](RecordBytes record) {
      bool current = recordByte(record, kStatusOffset) <= kHighestCurrentStatus;
      return current ? keys.key(record) : kBlankAddressKey;
    };
    Entries single = asPairs(singleTally(files_, order, keyOf).sortedEntries());
    ASSERT_FALSE(single.empty());
    for (std::size_t pieces : {2, 3, 4, 7, 8}) {
      EXPECT_EQ(asPairs(splitTally(files_, order, pieces, keyOf)), single)
          << pieces << " pieces";
    }
  }

  TempDir dir_;
  testing::HostFileSystem fileSystem_;
  FileTable files_{fileSystem_};
};

TEST_F(SplitTallyTest, KeysSeenInSeveralPiecesAddUp) {
  // 300 addresses over 20 000 records: every piece sees nearly all.
  expectEveryPieceCountGivesTheSingleWalk(generatedFile(20000, 300, 1));
}

TEST_F(SplitTallyTest, FractionalCountsReadTheSameRecordsTwiceOrNot) {
  // With a fraction of one half, some records are visited twice and some
  // not at all, and a piece may end between the two visits of one.
  std::string all = generatedFile(9001, 300, 2);
  struct {
    const char* name;
    std::size_t length;
  } cases[] = {
      {"one half, odd whole part", 8999 * 272 + 136},   //
      {"one half, even whole part", 8998 * 272 + 136},  //
      {"fraction above one half", 9000 * 272 + 200},    //
      {"fraction below one half", 9000 * 272 + 100},    //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectEveryPieceCountGivesTheSingleWalk(all.substr(0, c.length));
  }
}

TEST_F(SplitTallyTest, TheFirst400KeysInTheVisitingOrderAreListed) {
  // 5 000 addresses: the first piece alone holds more than 400, so every
  // key of the later pieces is left out, and those it shares keep counting.
  expectEveryPieceCountGivesTheSingleWalk(generatedFile(30000, 5000, 3));
}

TEST_F(SplitTallyTest, The401stKeyMayComeFromALaterPiece) {
  // The first records visited carry 50 addresses, the rest 100 000: the
  // 400 listed come from the first pieces and the ones after them.
  std::string rest = generatedFile(12000, 100000, 4);
  std::string first = generatedFile(6000, 50, 5);
  expectEveryPieceCountGivesTheSingleWalk(rest + first);
}

TEST_F(SplitTallyTest, AKeyAPieceHadNoRoomForIsCountedAgain) {
  // Ten addresses, then 10 000 new ones, then the ten again three times: a
  // piece that meets more than it can hold before the ten come back misses
  // their visits unless it walks its part again for them.
  std::vector<std::string> addresses;
  for (int i = 0; i < 10; ++i) addresses.push_back("A" + std::to_string(i));
  for (int i = 0; i < 10000; ++i) addresses.push_back("B" + std::to_string(i));
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 10; ++i) addresses.push_back("A" + std::to_string(i));
  }
  expectEveryPieceCountGivesTheSingleWalk(visitedInOrder(addresses));
}

TEST(ScanPiecesTest, ShortWalksTakeOnePieceAndLongOnesNoMoreThanTheCores) {
  EXPECT_EQ(scanPieces(0), 1u);
  EXPECT_EQ(scanPieces(2 * kLeastPiecePositions - 1), 1u);
  std::size_t pieces = scanPieces(1000 * kLeastPiecePositions);
  EXPECT_GE(pieces, 1u);
  EXPECT_LE(pieces, kMostPieces);
  EXPECT_LE(pieces, coresAvailable());
  EXPECT_EQ(pieces, std::min(kMostPieces, coresAvailable()));
}

}  // namespace
}  // namespace korvan
