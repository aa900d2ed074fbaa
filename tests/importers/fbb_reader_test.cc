// FBB's WP.SYS in both record sizes: the size told from the length and the
// bytes, the refusal when nothing tells, killed and unreadable records, and
// files cut short.
#include "importers/fbb_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "importers/recording_sink.h"
#include "support/fbb_wp_fixture.h"

namespace korvan {
namespace {

using testing::FbbRecord;
using testing::RecordedEntry;
using testing::RecordingSink;

// The time a fixture record has when it names none: the first of kTwoUsers gives no dates and is
// expected back with this one.
constexpr std::int64_t kSeen = testing::kFbbFixtureTime;

// recordSize stays 0 when no layout could be chosen.
struct Read {
  std::size_t recordSize = 0;
  RecordingSink sink;
};

// Runs both steps of an import on one stream: fbbLayoutOf chooses the layout, then
// readFbbWhitePages reads the records with it. The stream is not rewound here in between. With
// named empty, the layout has to be told from the file itself.
Status readInto(const std::string& bytes, std::optional<std::size_t> named,
                Read& read) {
  std::istringstream in(bytes);
  StatusOr<const fbb::WpLayout*> layout = fbbLayoutOf(in, bytes.size(), named);
  // A refused layout ends the read here, before value() is used, and leaves the caller's Read as
  // it was.
  if (!layout.isOk()) return layout.status();
  read.recordSize = layout.value()->recordSize;
  return readFbbWhitePages(in, bytes.size(), *layout.value(), read.sink);
}

Read readFile(const std::string& bytes,
              std::optional<std::size_t> named = std::nullopt) {
  Read read;
  Status status = readInto(bytes, named, read);
  EXPECT_TRUE(status.isOk()) << status.words();
  return read;
}

// The words may come from either step, the choice of the layout or the reading of the records.
std::string refusal(const std::string& bytes,
                    std::optional<std::size_t> named = std::nullopt) {
  Read read;
  Status status = readInto(bytes, named, read);
  return status.isOk() ? "(read without an error)" : status.words();
}

// The second user has a last change a day before kSeen and a last-seen date of 0.
const std::vector<FbbRecord> kTwoUsers = {
    {"Q1AAA", "Q2BBS.#23.GBR.EU"},
    {"Q1BBB", "Q3BBS.#24.GBR.EU", kSeen - 86400, 0, "Bob", "Bobtown"},
};

// Two records are 388 or 404 bytes long. 388 is no multiple of 202 and 404 none of 194, so the
// length alone decides.
TEST(FbbReaderTest, BothRecordSizesAreToldFromTheLength) {
  for (std::size_t size : {194u, 202u}) {
    SCOPED_TRACE(size);
    Read read = readFile(testing::fbbFile(kTwoUsers, size));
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

// 19594 bytes is the shortest length both sizes divide, so only the contents can settle it here.
TEST(FbbReaderTest, LengthFittingBothSizesIsToldByTheBytes) {
  // 97 records of 202 bytes are 101 of 194.
  std::vector<FbbRecord> users(97, {"Q1AAA", "Q2BBS.#23.GBR.EU"});
  for (std::size_t size : {194u, 202u}) {
    SCOPED_TRACE(size);
    // The number of records goes with the size, so both files are 19594 bytes long. The count of
    // entries, 97 or 101, then shows which size was really used.
    std::vector<FbbRecord> records(size == 202 ? 97 : 101, users[0]);
    Read read = readFile(testing::fbbFile(records, size));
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
  // A killed record is an entry with an empty call sign, not a problem, so all 97 arrive.
  EXPECT_EQ(read.sink.entries.size(), 97u);
  EXPECT_EQ(read.sink.entries[0].call, "");
}

// two202 is 404 bytes long. Its first 300 fit neither size. Two 194-byte records are 388 bytes,
// which as 202-byte records is one whole and 186 over; 403 bytes leave 201 over. With a size
// named, the message speaks of that size only.
TEST(FbbReaderTest, FilesCutShortAreRefused) {
  std::string two202 = testing::fbbFile(kTwoUsers, 202);
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::size_t> named;
    const char* message;
  } cases[] = {
      {"a record cut short", two202.substr(0, 300), std::nullopt,
       "300 bytes is not a whole number of 194- or 202-byte records"},
      {"a 194 file named 202", testing::fbbFile(kTwoUsers, 194), 202,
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

// Of five records, the first three become entries, two of them killed with the missing field left
// empty. The last two become problems: 12345 seconds is still in 1970, before the earliest time
// accepted, and the fifth has its call sign overwritten below.
TEST(FbbReaderTest, KilledAndUnreadableRecordsArePassedOnAsSuch) {
  std::string file = testing::fbbFile({{"Q1AAA", "Q2BBS"},
                                       {"", "Q2BBS"},  // killed: no call sign
                                       {"Q1CCC", ""},  // killed: no home BBS
                                       {"Q1DDD", "Q2BBS", 12345, 12345},
                                       {"Q1EEE", "Q2BBS"}},
                                      202);
  // A call sign filling its whole field has no NUL.
  testing::putFixtureText(file, 4 * 202, "Q1EEEEE");
  Read read = readFile(file);
  // Entries keep the order of the file, so indexes 1 and 2 are records 2 and 3. Problems count
  // records from 1 and include the killed ones, hence 4 and 5.
  ASSERT_EQ(read.sink.entries.size(), 3u);
  EXPECT_EQ(read.sink.entries[1].call, "");
  EXPECT_EQ(read.sink.entries[2].call, "Q1CCC");
  EXPECT_EQ(read.sink.entries[2].homeBbs, "");
  EXPECT_EQ(read.sink.problems,
            (std::vector<std::string>{
                "record 4: a date is not a time between 1980 and 2099",
                "record 5: the call sign or home BBS is not ASCII text"}));
}

TEST(FbbReaderTest, ChangedByteGivesTheKindWhileItIsSet) {
  struct Case {
    char changed;
    EntryKind kind;
  } cases[] = {
      {'U', EntryKind::kUser},
      {'G', EntryKind::kGuessed},
      {'I', EntryKind::kInformation},
      {'\0', EntryKind::kUser},  // cleared by FBB's maintenance
      {'x', EntryKind::kUser},
  };
  for (const Case& c : cases) {
    // Shown as a number, because one of the values is a NUL.
    SCOPED_TRACE(static_cast<int>(c.changed));
    FbbRecord record{"Q1AAA", "Q2BBS"};
    record.changed = c.changed;
    Read read = readFile(testing::fbbFile({record}, 202));
    ASSERT_EQ(read.sink.entries.size(), 1u);
    EXPECT_EQ(read.sink.entries[0].kind, c.kind);
  }
}

TEST(FbbReaderTest, RecordsAreReadAcrossBlocks) {
  std::vector<FbbRecord> records(5000, {"Q1AAA", "Q2BBS"});
  // 5000 records of 194 bytes make 970000 bytes. Only the last has another call sign, so a record
  // lost or shifted where two blocks meet would show in the count or in this call.
  records[4999].call = "Q1ZZZ";
  Read read = readFile(testing::fbbFile(records, 194));
  ASSERT_EQ(read.sink.entries.size(), 5000u);
  EXPECT_EQ(read.sink.entries.back().call, "Q1ZZZ");
}

}  // namespace
}  // namespace korvan
