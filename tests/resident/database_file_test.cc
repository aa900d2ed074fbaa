/*
 * Follows a database file from disk into service. loadDatabaseFile reads and counts it,
 * formatWarnings and judgeDatabase draw their conclusions from the counts alone, and a Reloader
 * puts the result into a running ResidentCallbook or leaves the old database there. The first
 * tests feed made-up counts to the two judging functions; the later ones use real files in a
 * temporary directory. Log lines are collected in LogLines, since they are where a refusal or
 * failure shows its reason.
 */
#include "resident/database_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resident/reloader.h"
#include "resident/resident_callbook.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::TempDir;
using testing::writeFile;

// The lines a load logs, kept for the test to read.
struct LogLines {
  std::vector<std::string> lines;
  // The returned function holds a pointer to this object, so the object must stay in place for as
  // long as the log is in use. Each line is copied, as the view may not last beyond the call.
  ResidentLog log() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
  // Matches any part of a line, so tests can leave out what varies or what they do not care about.
  bool has(std::string_view text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string all() const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
};

// Counts for a file without comments, where filled is just the sum of good and malformed lines.
DatabaseLineCounts counted(std::size_t entries, std::size_t malformed) {
  DatabaseLineCounts counts;
  counts.entries = entries;
  counts.malformed = malformed;
  counts.filled = entries + malformed;
  return counts;
}

// Only strictly more malformed lines than good ones make a file unfit: 5 against 5 is served, 6
// against 5 is not. A file without entries is unfit even with no malformed line. Force changes
// serve but leaves the reason in unfit, so the caller can still log it.
TEST(DatabaseVerdictTest, EmptyOrMostlyMalformedFilesAreServedOnlyWhenForced) {
  struct Case {
    const char* what;
    DatabaseLineCounts counts;
    bool force;
    bool serve;
    std::string unfit;
  } cases[] = {
      {"fine", counted(5, 0), false, true, ""},
      {"some malformed lines", counted(5, 4), false, true, ""},
      {"as many malformed lines as good ones", counted(5, 5), false, true, ""},
      {"empty", counted(0, 0), false, false, "the database F gives no entry"},
      {"only malformed lines", counted(0, 7), false, false,
       "the database F gives no entry"},
      {"mostly malformed", counted(5, 6), false, false,
       "the database F has more malformed lines (6) than good ones (5)"},
      {"empty, forced", counted(0, 0), true, true,
       "the database F gives no entry"},
      {"mostly malformed, forced", counted(1, 2), true, true,
       "the database F has more malformed lines (2) than good ones (1)"},
      {"fine, forced", counted(5, 0), true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseVerdict verdict =
        judgeDatabase({"F", CallbookFormat::kText, c.force}, c.counts);
    EXPECT_EQ(verdict.serve, c.serve);
    EXPECT_EQ(verdict.unfit, c.unfit);
  }
}

// For a text list the warning needs more than half of the filled lines to hold a "|": 6 of 10
// warn, 5 do not. For ULS a single EN record is enough to keep quiet. Empty files draw no warning
// in either format.
TEST(DatabaseWarningTest, FilesThatLookLikeTheOtherFormatAreWarnedAbout) {
  auto counts = [](std::size_t filled, std::size_t barred,
                   std::size_t enRecords) {
    DatabaseLineCounts c;
    c.filled = filled;
    c.barred = barred;
    c.enRecords = enRecords;
    return c;
  };
  struct Case {
    const char* what;
    CallbookFormat format;
    DatabaseLineCounts counts;
    std::string warning;  // empty: none
  } cases[] = {
      {"text, no |", CallbookFormat::kText, counts(10, 0, 0), ""},
      {"text, half the lines with |", CallbookFormat::kText, counts(10, 5, 0),
       ""},
      {"text, most lines with |", CallbookFormat::kText, counts(10, 6, 6),
       "warning: most lines of F hold a \"|\" as ULS records do; is it a ULS "
       "dump (--format uls)?"},
      {"text, empty", CallbookFormat::kText, counts(0, 0, 0), ""},
      {"ULS with EN records", CallbookFormat::kUls, counts(10, 10, 1), ""},
      {"ULS without EN records", CallbookFormat::kUls, counts(10, 10, 0),
       "warning: no line of F is an EN record; is it the ULS EN.dat, or a "
       "text list (--format text)?"},
      {"ULS, empty", CallbookFormat::kUls, counts(0, 0, 0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> warnings = formatWarnings("F", c.format, c.counts);
    std::vector<std::string> expected;
    // No warning means an empty list, not a list holding an empty string.
    if (!c.warning.empty()) expected.push_back(c.warning);
    EXPECT_EQ(warnings, expected);
  }
}

TEST(DatabaseFileTest, LoadLogsBadLinesAndWarningsAndSumsUp) {
  TempDir dir;
  writeFile(dir.file("EN.txt"),
            "EN|1|||Q1ABC|L|L1|QUIST, ALMA|ALMA|\nHD|1|||Q1ABC|A\n");
  LogLines log;
  std::optional<LoadedDatabase> loaded =
      loadDatabaseFile({"EN.txt", CallbookFormat::kText, false}, log.log());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->database->size(), 0u)
      << "a ULS record is no call sign, blank or not";
  EXPECT_EQ(loaded->counts.malformed, 2u);
  EXPECT_TRUE(
      log.has("EN.txt:1: not a call sign (letters and digits, with a "
              "/ prefix or suffix); line skipped"))
      << log.all();
  EXPECT_TRUE(log.has("EN.txt:2: no name after the call sign; line skipped"))
      << log.all();
  EXPECT_TRUE(log.has("warning: most lines of EN.txt hold a \"|\""))
      << log.all();
  // The time taken differs from run to run, so only the text on either side of it is compared.
  EXPECT_TRUE(loaded->summary.starts_with("loaded 0 entries from EN.txt in "))
      << loaded->summary;
  EXPECT_TRUE(loaded->summary.ends_with(" s, 2 malformed lines skipped"))
      << loaded->summary;
}

TEST(DatabaseFileTest, UnreadableFilesGiveNothingAndSaySo) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("adir"));
  struct Case {
    const char* path;
    const char* said;
  } cases[] = {
      {"missing.txt",
       "cannot read the database missing.txt: No such file or directory"},
      {"adir", "cannot read the database adir: it is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LogLines log;
    EXPECT_FALSE(
        loadDatabaseFile({c.path, CallbookFormat::kText, false}, log.log()));
    // Comparing the whole log also proves that nothing but this one line was written.
    EXPECT_EQ(log.all(), std::string(c.said) + "\n");
  }
}

// A reload of the file behind a callbook that serves "Q1ABC Alma"; the
// reloader is waited for before the names are read.
class ReloaderTest : public ::testing::Test {
 protected:
  void reload(const std::string& text, bool force = false) {
    writeFile(dir_.file("cb.txt"), text);
    // Being local, the reloader is destroyed when this function returns, before the test looks at
    // the callbook; callbook_ and log_, which it works on, outlive it.
    Reloader reloader({"cb.txt", CallbookFormat::kText, force}, callbook_,
                      log_.log());
    reloader.request();
  }
  // The name is a view into the database, so database_ keeps that database alive after the return.
  // The next call may let it go, so names from earlier calls must not be kept.
  std::optional<std::string_view> nameFor(const char* callSign) {
    database_ = callbook_.database();
    return database_->nameFor(callSign);
  }

  TempDir dir_;
  LogLines log_;
  ResidentCallbook callbook_{0x99, [] {
                               auto old = std::make_shared<CallbookDatabase>();
                               old->add("Q1ABC", "Alma");
                               return old;
                             }()};
  std::shared_ptr<const CallbookDatabase> database_;
};

TEST_F(ReloaderTest, FineFileTakesThePlaceOfTheOldDatabase) {
  // One good line and one malformed line are a tie, which is still fit to serve. Q1ABC is gone
  // afterwards because a reload replaces the old entries rather than merging with them.
  reload("Q2ABC Ola\nQ3ABC\n");
  EXPECT_EQ(nameFor("Q2ABC"), "Ola");
  EXPECT_EQ(nameFor("Q1ABC"), std::nullopt);
  EXPECT_TRUE(log_.has("reloading cb.txt")) << log_.all();
}

TEST_F(ReloaderTest, UnfitFilesLeaveTheOldDatabaseServing) {
  struct Case {
    const char* what;
    std::string text;
    std::string said;
  } cases[] = {
      {"empty", "", "reload refused: the database cb.txt gives no entry"},
      {"comments only", "# nothing yet\n",
       "reload refused: the database cb.txt gives no entry"},
      {"mostly malformed", "Q2ABC Ola\nQ3ABC\nQ4ABC\n",
       "reload refused: the database cb.txt has more malformed lines (2) than "
       "good ones (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first two cases expect the same message, so a line left from one could hide its absence
    // in the next.
    log_.lines.clear();
    reload(c.text);
    EXPECT_EQ(nameFor("Q1ABC"), "Alma");
    EXPECT_TRUE(log_.has(c.said + "; still serving the 1 entries loaded "
                                  "before (--force serves such a file)"))
        << log_.all();
  }
  std::filesystem::remove(dir_.file("cb.txt"));
  // This temporary is destroyed at the end of the statement, before the checks below. A missing
  // file is logged as "failed", an unfit one as "refused"; both leave the old database serving.
  Reloader({"cb.txt", CallbookFormat::kText, false}, callbook_, log_.log())
      .request();
  EXPECT_EQ(nameFor("Q1ABC"), "Alma");
  EXPECT_TRUE(log_.has("reload failed; still serving the 1 entries"));
}

// Has the same one good and two malformed lines as a case refused above, so the force flag alone
// makes the difference.
TEST_F(ReloaderTest, ForceServesAnUnfitFileAndSaysSo) {
  reload("Q2ABC Ola\nQ3ABC\nQ4ABC\n", true);
  EXPECT_EQ(nameFor("Q2ABC"), "Ola");
  EXPECT_EQ(nameFor("Q1ABC"), std::nullopt);
  EXPECT_TRUE(
      log_.has("the database cb.txt has more malformed lines (2) than "
               "good ones (1); served (--force)"))
      << log_.all();
}

}  // namespace
}  // namespace korvan
