// FBB's WP.SYS in both record sizes: the size told from the length and the
// bytes, the refusal when nothing tells, killed and unreadable records, and
// files cut short. The fixtures lay the records out with the offsets of
// the host's structure written here by hand.
#include "importers/fbb_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "importers/recording_sink.h"

namespace korvan {
namespace {

using testing::RecordedEntry;
using testing::RecordingSink;

constexpr std::int64_t kSeen = 1766000000;  // 2025-12-17

struct FbbRecord {
  std::string call;
  std::string home;
  std::int64_t lastModified = kSeen;
  std::int64_t lastSeen = kSeen;
  std::string name = "Alice";
  std::string qth = "Alicetown";
};

void put(std::string& record, std::size_t offset, std::string_view text) {
  record.replace(offset, text.size(), text);
}

void putLong(std::string& record, std::size_t offset, std::size_t width,
             std::int64_t value) {
  auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = static_cast<char>(bits >> (8 * i));
  }
}

// One record: callsign at 0, name at 7, seen at 22, the two longs at 24,
// then the home BBS, zip and QTH fields.
std::string fbbRecord(const FbbRecord& r, std::size_t size) {
  std::size_t longWidth = size == 202 ? 8 : 4;
  std::size_t home = 24 + 2 * longWidth;
  std::string record(size, '\0');
  put(record, 0, r.call);
  put(record, 7, r.name);
  record[21] = 'U';
  record[22] = 3;
  putLong(record, 24, longWidth, r.lastModified);
  putLong(record, 24 + longWidth, longWidth, r.lastSeen);
  put(record, home, r.home);
  put(record, home + 82, "11111");
  put(record, home + 100, r.qth);
  return record;
}

std::string fbbFile(const std::vector<FbbRecord>& records, std::size_t size) {
  std::string file;
  for (const FbbRecord& r : records) file += fbbRecord(r, size);
  return file;
}

struct Read {
  std::size_t recordSize = 0;
  RecordingSink sink;
};

Read readFile(const std::string& bytes,
              std::optional<std::size_t> named = std::nullopt) {
  std::istringstream in(bytes);
  Read read;
  const fbb::WpLayout& layout = fbbLayoutOf(in, bytes.size(), named);
  read.recordSize = layout.recordSize;
  readFbbWhitePages(in, bytes.size(), layout, read.sink);
  return read;
}

std::string refusal(const std::string& bytes,
                    std::optional<std::size_t> named = std::nullopt) {
  try {
    readFile(bytes, named);
  } catch (const ImportError& e) {
    return e.what();
  }
  return "(read without an error)";
}

const std::vector<FbbRecord> kTwoUsers = {
    {"Q1AAA", "Q2BBS.#23.GBR.EU"},
    {"Q1BBB", "Q3BBS.#24.GBR.EU", kSeen - 86400, 0, "Bob", "Bobtown"},
};

TEST(FbbReaderTest, BothRecordSizesAreToldFromTheLength) {
  for (std::size_t size : {194u, 202u}) {
    SCOPED_TRACE(size);
    Read read = readFile(fbbFile(kTwoUsers, size));
    EXPECT_EQ(read.recordSize, size);
    EXPECT_TRUE(read.sink.problems.empty());
    // A last-seen date of 0 falls back to the date of the last change.
    EXPECT_EQ(
        read.sink.entries,
        (std::vector<RecordedEntry>{
            {"Q1AAA", "Q2BBS.#23.GBR.EU", EntryKind::kUser, kSeen},
            {"Q1BBB", "Q3BBS.#24.GBR.EU", EntryKind::kUser, kSeen - 86400}}));
  }
}

TEST(FbbReaderTest, LengthFittingBothSizesIsToldByTheBytes) {
  // 97 records of 202 bytes are 101 of 194.
  std::vector<FbbRecord> users(97, {"Q1AAA", "Q2BBS.#23.GBR.EU"});
  for (std::size_t size : {194u, 202u}) {
    SCOPED_TRACE(size);
    std::vector<FbbRecord> records(size == 202 ? 97 : 101, users[0]);
    Read read = readFile(fbbFile(records, size));
    EXPECT_EQ(read.recordSize, size);
    EXPECT_EQ(read.sink.entries.size(), records.size());
  }
}

TEST(FbbReaderTest, LengthFittingBothSizesWithBytesThatDoNotTellIsRefused) {
  // Killed records of nothing but 00h bytes read alike in both sizes.
  std::string zeros(97 * 202, '\0');
  std::string message = refusal(zeros);
  EXPECT_NE(message.find("give --layout 194 or --layout 202"),
            std::string::npos)
      << message;
  // Named, the same file is read: every record killed.
  Read read = readFile(zeros, 202);
  EXPECT_EQ(read.sink.entries.size(), 97u);
  EXPECT_EQ(read.sink.entries[0].call, "");
}

TEST(FbbReaderTest, FilesCutShortAreRefused) {
  std::string two202 = fbbFile(kTwoUsers, 202);
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::size_t> named;
    const char* message;
  } cases[] = {
      {"a record cut short", two202.substr(0, 300), std::nullopt,
       "300 bytes is not a whole number of 194- or 202-byte records"},
      {"a 194 file named 202", fbbFile(kTwoUsers, 194), 202,
       "388 bytes is not a whole number of 202-byte records: the last record "
       "is cut short (186 bytes)"},
      {"the last record cut short, named", two202.substr(0, 403), 202,
       "the last record is cut short (201 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = refusal(c.bytes, c.named);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(FbbReaderTest, KilledAndUnreadableRecordsArePassedOnAsSuch) {
  std::string file = fbbFile({{"Q1AAA", "Q2BBS"},
                              {"", "Q2BBS"},  // killed: no call sign
                              {"Q1CCC", ""},  // killed: no home BBS
                              {"Q1DDD", "Q2BBS", 12345, 12345},
                              {"Q1EEE", "Q2BBS"}},
                             202);
  // A call sign filling its whole field has no NUL.
  put(file, 4 * 202, "Q1EEEEE");
  Read read = readFile(file);
  ASSERT_EQ(read.sink.entries.size(), 3u);
  EXPECT_EQ(read.sink.entries[1].call, "");
  EXPECT_EQ(read.sink.entries[2].call, "Q1CCC");
  EXPECT_EQ(read.sink.entries[2].homeBbs, "");
  EXPECT_EQ(
      read.sink.problems,
      (std::vector<std::string>{
          "record 4: a date is not a time between 1980 and 2099",
          "record 5: a call sign, home BBS or zip code is not ASCII text"}));
}

TEST(FbbReaderTest, RecordsAreReadAcrossBlocks) {
  std::vector<FbbRecord> records(5000, {"Q1AAA", "Q2BBS"});
  records[4999].call = "Q1ZZZ";
  Read read = readFile(fbbFile(records, 194));
  ASSERT_EQ(read.sink.entries.size(), 5000u);
  EXPECT_EQ(read.sink.entries.back().call, "Q1ZZZ");
}

}  // namespace
}  // namespace korvan
