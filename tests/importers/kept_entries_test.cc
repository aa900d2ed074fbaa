// One entry a call, the newest, in the place the call first came; the
// summary line; the file written from what is kept.
#include "importers/kept_entries.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvan {
namespace {

using namespace std::string_view_literals;

std::string toOf(const MappedEntry& e) { return std::string(e.toAddress()); }
std::string atOf(const MappedEntry& e) {
  return std::string(e.at.data(), e.atLength);
}

class KeptEntriesTest : public ::testing::Test {
 protected:
  // A seen of nullopt is an entry of unknown time, which is not the same as time 0.
  void add(std::string_view call, std::string_view home,
           std::optional<std::int64_t> seen) {
    kept_.entry({call, home, EntryKind::kUser, seen});
  }

  // Declared before kept_, whose callback appends here: members are destroyed in reverse order, so
  // the vector outlives the callback.
  std::vector<std::string> problems_;
  // 20000 is a day counted from 1970: an entry seen at 20000 * 86400 is not stale, one seen at
  // second 1 is.
  KeptEntries kept_{{20000, 90},
                    [this](std::string_view p) { problems_.emplace_back(p); }};
};

TEST_F(KeptEntriesTest, NewestEntryOfACallWinsInItsFirstPlace) {
  add("Q1AAA", "OLD", 100);
  add("Q1BBB", "B1", 100);
  add("q1aaa-3", "NEW", 200);  // the same TO address, newer
  add("Q1AAA", "OLDER", 50);
  add("Q1BBB", "B2", 100);  // as new: the later one wins
  add("Q1CCC", "C1", std::nullopt);
  add("Q1CCC", "C2", 0);  // any known time beats none
  ASSERT_EQ(kept_.size(), 3u);
  EXPECT_EQ(toOf(kept_.at(0)), "Q1AAA");
  EXPECT_EQ(atOf(kept_.at(0)), "NEW");
  EXPECT_EQ(atOf(kept_.at(1)), "B2");
  EXPECT_EQ(atOf(kept_.at(2)), "C2");
  // The four left out are OLD, OLDER, B1 and C1: the loser is counted whether it was already kept
  // or just arriving.
  EXPECT_EQ(kept_.summary(),
            "read 7, kept 3 (3 stale), left out 4: 4 older entries of a call");
}

TEST_F(KeptEntriesTest, SummaryCountsEveryReasonAndReportsUnreadablePlaces) {
  kept_.beginSource("WP.SYS");
  add("Q1AAA", "Q2BBS", 20000 * 86400);
  add("", "Q2BBS", 1);
  add("Q1TOOLONG", "Q2BBS", 1);
  add("Q1AAB", "?", 1);
  add("Q1EVL-\r", "/EX.#23.GBR.EU", 1);
  kept_.unreadable("record 6", "a date is not a time between 1980 and 2099");
  EXPECT_EQ(problems_,
            (std::vector<std::string>{
                "WP.SYS: Q1EVL left out: the first element of its home BBS "
                "is no BBS call (letters and digits)",
                "WP.SYS, record 6: a date is not a time between 1980 and "
                "2099"}));
  // Five adds and one unreadable record make the 6 read, and "?" counts as no home BBS. The first
  // three reasons are only counted; the last two are also reported as problems.
  EXPECT_EQ(kept_.summary(),
            "read 6, kept 1 (0 stale), left out 5: 1 without a call sign, 1 "
            "with a call sign over 6 bytes, 1 without a home BBS, 1 with a "
            "home BBS of other than letters and digits, 1 unreadable");
}

TEST_F(KeptEntriesTest, ManyCallsAreKeptApartAndInOrder) {
  // Enough calls to grow the table several times and fill two chunks.
  constexpr int kCalls = 150000;
  auto callOf = [](int i) {
    std::string call = "Q";
    // The number in base 26, lowest digit first: 0 gives QAAAAA, 1 gives QBAAAA and 26 gives
    // QABAAA. Five letters tell 26^5 calls apart, far more than kCalls, and the call stays within
    // 6 bytes.
    for (int n = i, d = 0; d < 5; ++d, n /= 26) call += char('A' + n % 26);
    return call;
  };
  // The second round is newer (1 against 0), so it replaces every entry in its place and adds
  // none.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kCalls; ++i) add(callOf(i), "Q2BBS", round);
  }
  ASSERT_EQ(kept_.size(), static_cast<std::size_t>(kCalls));
  for (int i : {0, 1, 65535, 65536, kCalls - 1}) {
    EXPECT_EQ(toOf(kept_.at(i)), callOf(i));
    EXPECT_EQ(kept_.at(i).lastSeen, 1);
  }
}

TEST_F(KeptEntriesTest, FileIsTheHeaderThenOneRecordAnEntry) {
  add("Q1AAA", "Q2BBS.#23", 20000 * 86400);
  add("Q1BBB", "Q3BBS", 1);
  std::string bytes;
  kept_.writeFile("from a test",
                  [&](std::string_view block) { bytes.append(block); });
  ASSERT_EQ(bytes.size(), 3 * kRecordSize);
  std::string_view file = bytes;
  EXPECT_EQ(file.substr(kReadFieldsEnd, 11), "from a test");
  EXPECT_EQ(file.substr(kRecordSize + kTypeOffset, 2), "U\x00"sv);
  EXPECT_EQ(file.substr(kRecordSize + kToLengthOffset, 18),
            "\x05Q1AAA\x00\x05Q2BBS\x00\x00\x00\x00\x00"sv);
  EXPECT_EQ(file.substr(2 * kRecordSize + kTypeOffset, 2), "U\x22"sv);
  EXPECT_EQ(file.substr(2 * kRecordSize + kToLengthOffset, 18),
            "\x05Q1BBB\x00\x05Q3BBS\x00\x00\x00\x00\x00"sv);
}

// A table grown by leaps (records expected) or by doublings (one entry
// left out in two, or none expected) finds every call again: each second
// entry of a call is an older one, whatever the order of growths.
TEST(KeptEntriesGrowthTest, EveryCallIsFoundAfterTheTableGrows) {
  constexpr std::size_t kCalls = 50000;
  for (std::uint64_t expected : {std::uint64_t{0}, std::uint64_t{2 * kCalls},
                                 std::uint64_t{40 * kCalls}}) {
    SCOPED_TRACE(expected);
    KeptEntries kept({20000, 90}, {});
    if (expected != 0) kept.expect(expected);
    for (int round = 0; round < 2; ++round) {
      for (std::size_t n = 0; n < kCalls; ++n) {
        kept.entry({"Q" + std::to_string(n), "Q2BBS", EntryKind::kUser,
                    std::int64_t{round}});
      }
    }
    ASSERT_EQ(kept.size(), kCalls);
    EXPECT_EQ(kept.summary(),
              "read 100000, kept 50000 (50000 stale), left "
              "out 50000: 50000 older entries of a call");
    EXPECT_EQ(kept.at(kCalls - 1).toAddress(),
              "Q" + std::to_string(kCalls - 1));
    EXPECT_EQ(kept.at(kCalls - 1).lastSeen, 1);
  }
}

// The header shares the first block with the first records: over several
// blocks, every record after it holds its fields alone, in order, and the
// header's text stays in the header.
TEST_F(KeptEntriesTest, AFileOfSeveralBlocksHoldsTheHeaderTextOnce) {
  constexpr std::size_t kEntries = 10000;
  for (std::size_t n = 0; n < kEntries; ++n) {
    add("Q" + std::to_string(n), "Q2BBS", 1);
  }
  std::string bytes;
  std::size_t writes = 0;
  kept_.writeFile("from a test", [&](std::string_view block) {
    bytes.append(block);
    ++writes;
  });
  ASSERT_EQ(bytes.size(), (kEntries + 1) * kRecordSize);
  EXPECT_GT(writes, 2u);
  std::string_view file = bytes;
  EXPECT_EQ(file.substr(kReadFieldsEnd, 11), "from a test");
  std::size_t unexpected = 0;
  for (std::size_t n = 0; n < kEntries; ++n) {
    std::string_view record = file.substr((n + 1) * kRecordSize, kRecordSize);
    std::string to = "Q" + std::to_string(n);
    unexpected += record.substr(kToTextOffset, to.size()) != to ||
                  record.find_first_not_of('\0', kReadFieldsEnd) !=
                      std::string_view::npos;
  }
  EXPECT_EQ(unexpected, 0u);
}

}  // namespace
}  // namespace korvan
