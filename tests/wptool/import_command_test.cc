// korvan-wp import of a source that its host rewrites while it is read, in
// process: the stamps a test gives stand for the file system's, and rewrite
// the file between the stamps taken before and after a reading, as LinBPQ
// truncates and writes WP.cfg again in place.
#include "wptool/import_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "importers/bpq_reader.h"
#include "importers/civil_date.h"
#include "support/import_sources.h"
#include "support/temp_dir.h"
#include "whitepages/whitepages_format.h"

namespace korvan {
namespace {

using testing::sourceOfEntries;

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ImportCommandTest : public ::testing::Test {
 protected:
  ImportRequest request(ImportSource source) {
    ImportRequest r;
    r.source = source;
    r.mapping.asOfDay = dayOfUnixTime(1766200000);  // 2025-12-20
    r.files = {"SOURCE"};
    r.output = dir_.file("WP.DAT");
    return r;
  }

  // The file system's stamps; before the stamp of the given number (1 is
  // the first reading's before, 2 its after, ...) rewrite() runs once. The
  // files here are all new: none is stamped again after a pause.
  SourceWatch rewritingAt(int number, std::function<void()> rewrite) {
    SourceStamps stamps = [this, number, rewrite](const std::string& name) {
      if (++stamps_ == number) rewrite();
      return fileStamp(name);
    };
    return {stamps, std::chrono::milliseconds(0)};
  }

  testing::TempDir dir_;
  int stamps_ = 0;
  std::ostringstream out_;
  std::ostringstream errors_;
};

// The record count of a white-pages file, its header left out.
std::uintmax_t recordsOf(const std::string& path) {
  return std::filesystem::file_size(path) / kRecordSize - 1;
}

TEST_F(ImportCommandTest, ASourceRewrittenWhileReadIsReadAgain) {
  const std::string whole = sourceOfEntries("bpq", 30);
  struct Case {
    const char* name;
    const char* from;
    ImportSource source;
    std::string whileRead;  // what the first reading finds
    std::string after;      // what the host then finishes writing
  } cases[] = {
      {"FBB, a prefix of whole records", "fbb", ImportSource::kFbb,
       sourceOfEntries("fbb", 3), sourceOfEntries("fbb", 30)},
      {"FBB, cut within a record", "fbb", ImportSource::kFbb,
       sourceOfEntries("fbb", 30).substr(0, 1000), sourceOfEntries("fbb", 30)},
      {"BPQ, cut at a group boundary (valid libconfig of fewer groups)", "bpq",
       ImportSource::kBpq, sourceOfEntries("bpq", 3),
       sourceOfEntries("bpq", 30)},
      {"BPQ, cut within a group (a syntax error)", "bpq", ImportSource::kBpq,
       whole.substr(0, whole.size() / 2), whole},
      {"bulletins", "bulletin", ImportSource::kBulletin,
       sourceOfEntries("bulletin", 3), sourceOfEntries("bulletin", 30)},
      {"JNOS, a last line cut short", "jnos", ImportSource::kJnos,
       sourceOfEntries("jnos", 3) + "Q1A03@q2", sourceOfEntries("jnos", 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.source == ImportSource::kBpq && !bpqReaderAvailable()) continue;
    stamps_ = 0;
    out_.str("");
    errors_.str("");
    writeFile(dir_.file("SOURCE"), c.whileRead);
    int code = importCommand(
        request(c.source), out_, errors_,
        rewritingAt(2, [&] { writeFile(dir_.file("SOURCE"), c.after); }));
    EXPECT_EQ(code, 0) << errors_.str();
    // Only the second reading is told: no problem of the first.
    EXPECT_EQ(errors_.str(),
              "korvan-wp: import: read 30, kept 30 (0 stale), left out 0\n");
    EXPECT_EQ(recordsOf(dir_.file("WP.DAT")), 30u);
    EXPECT_EQ(stamps_, 4) << "two readings, each stamped before and after";
  }
}

TEST_F(ImportCommandTest, ASourceThatChangesAtEveryReadingIsRefused) {
  writeFile(dir_.file("WP.DAT"), "the old file");
  writeFile(dir_.file("SOURCE"), sourceOfEntries("jnos", 3) + "a bad line\n");
  SourceWatch changing = {[this](const std::string&) {
    return SourceStamp{3, ++stamps_};
  }};
  EXPECT_EQ(
      importCommand(request(ImportSource::kJnos), out_, errors_, changing), 1);
  EXPECT_EQ(errors_.str(),
            "korvan-wp: SOURCE: it changed while it was read, 5 times "
            "running; nothing was written (is its host writing it? try again "
            "once it is done)\n");
  EXPECT_EQ(stamps_, 2 * kSourceReadings);
  EXPECT_EQ(readFile(dir_.file("WP.DAT")), "the old file");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("."))
        << entry.path() << " left behind";
  }
}

// Of several sources, one rewritten while read makes every one be read
// again: what the first reading kept of the others is not counted twice.
TEST_F(ImportCommandTest, EverySourceIsReadAgainFromTheFirst) {
  writeFile(dir_.file("one"), sourceOfEntries("jnos", 2));
  writeFile(dir_.file("SOURCE"), sourceOfEntries("jnos", 1));
  ImportRequest r = request(ImportSource::kJnos);
  r.files = {"one", "SOURCE"};
  // Stamps 1 and 2 are one's, 3 and 4 SOURCE's.
  int code = importCommand(r, out_, errors_, rewritingAt(4, [&] {
                             writeFile(dir_.file("SOURCE"),
                                       sourceOfEntries("jnos", 5));
                           }));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(errors_.str(),
            "korvan-wp: import: read 7, kept 5 (0 stale), left out 2: 2 older "
            "entries of a call\n");
  EXPECT_EQ(stamps_, 8);
}

// A quick reading of a file its host is writing can see the same size and
// time before and after, the time standing still within its step: a file
// that changed just before it was read is stamped again after the settle
// time, and read again when that stamp differs.
TEST_F(ImportCommandTest, AFileChangedJustBeforeItWasReadIsStampedAgainLater) {
  writeFile(dir_.file("SOURCE"), sourceOfEntries("jnos", 3));
  // Stamps 1 and 2 see a file just changed, the third (after the pause)
  // one longer: it grew. The second reading's file is long settled.
  std::vector<SourceStamp> seen = {{10, 7, std::chrono::milliseconds(0)},
                                   {10, 7, std::chrono::milliseconds(1)},
                                   {20, 7},
                                   {20, 7},
                                   {20, 7}};
  SourceWatch watch = {[&](const std::string&) { return seen.at(stamps_++); },
                       std::chrono::milliseconds(5)};
  EXPECT_EQ(importCommand(request(ImportSource::kJnos), out_, errors_, watch),
            0);
  EXPECT_EQ(stamps_, 5) << "before, after and after the pause; then before "
                           "and after the second reading";
  EXPECT_EQ(errors_.str(),
            "korvan-wp: import: read 3, kept 3 (0 stale), left out 0\n");
}

TEST(FileStampTest, ASizeOrATimeOfLastChangeIsAnotherStamp) {
  testing::TempDir dir;
  std::string path = dir.file("SOURCE");
  EXPECT_EQ(fileStamp(path), std::nullopt) << "no file";
  writeFile(path, "abc");
  std::optional<SourceStamp> first = fileStamp(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 3u);
  EXPECT_LT(first->age, std::chrono::minutes(1)) << "just written";
  EXPECT_EQ(fileStamp(path), first);
  writeFile(path, "abd");
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
  EXPECT_NE(fileStamp(path), first) << "the same size, written again";
  writeFile(path, "abcd");
  EXPECT_EQ(fileStamp(path)->size, 4u);
}

}  // namespace
}  // namespace korvan
