// Many runs of the built korvan at once against one BBS directory, as a busy
// host BBS starts them: every reply whole and correct, every ERROR.LOG entry
// whole, and the working copy never seen half-written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/listing_layout.h"
#include "support/program_runner.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::BbsDirectory;
using testing::builtProgram;
using testing::errorLogEntry;
using testing::errorReport;
using testing::FixtureRecord;
using testing::kCrLf;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::summaryLine;
using testing::whitePagesFile;
using testing::writeFile;

constexpr int kRuns = 32;
constexpr int kRecordsPerAddress = 1500;
const std::vector<std::string> kAddresses = {"Q1AAA", "Q2BBB", "Q3CCC",
                                             "Q4DDD", "Q5EEE", "Q6FFF"};

// Six AT addresses, each on kRecordsPerAddress current records: about 2.4 MB,
// large enough that a copy written in place would be caught half done.
std::string busyWhitePagesFile() {
  std::vector<FixtureRecord> records;
  for (int i = 0; i < kRecordsPerAddress; ++i) {
    for (const std::string& address : kAddresses) {
      records.push_back(
          {'U', 0, std::string("T").append(std::to_string(i % 97)), address});
    }
  }
  return whitePagesFile(records);
}

// The listing every run that succeeds must leave: one full line of six
// cells, the empty line after it, the summary line and the sysop note.
std::string expectedListing(const std::string& callSign) {
  std::vector<std::string> entries;
  for (const std::string& address : kAddresses) {
    entries.push_back(testing::listingKey(address) +
                      std::to_string(kRecordsPerAddress));
  }
  return testing::listingTable(entries) + summaryLine(callSign, 6, "AT", "") +
         "Net at 8" + kCrLf;
}

std::string runName(int run) {
  return (run < 10 ? "R0" : "R") + std::to_string(run);
}

// Half the runs put their reply into a directory that is not there.
bool failing(int run) { return run % 2 == 1; }

std::string requestLine(int run) {
  std::string reply = failing(run) ? "NODIR\\" + runName(run) : runName(run);
  return "@" + reply + std::string(" <C").append(runName(run)) + "> *AT";
}

// The whole file as one open sees it, read in large pieces so that the
// watcher below looks often.
std::string readWhole(const fs::path& path) {
  std::string bytes;
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(cannot open)";
  std::error_code sizeUnknown;
  bytes.reserve(static_cast<std::size_t>(fs::file_size(path, sizeUnknown)));
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return bytes;
}

// Reads the working copy over and over until told to stop; counts the reads
// and those that did not see the whole file.
struct CopyWatcher {
  const fs::path path;
  const std::string& whole;
  std::atomic<bool> stop{false};
  int reads = 0;
  int partial = 0;

  void watch() {
    while (!stop.load()) {
      std::string seen = readWhole(path);
      ++reads;
      if (seen != whole) ++partial;
    }
  }
};

// Starts korvan count times at once in the directory, run r with
// requestLineOf(r), and waits for every run to end.
template <typename RequestLineOf>
std::vector<ProgramResult> runAtOnce(const BbsDirectory& dir, int count,
                                     RequestLineOf requestLineOf) {
  std::vector<ProgramResult> results(count);
  std::latch start(count);
  std::vector<std::thread> runs;
  for (int run = 0; run < count; ++run) {
    runs.emplace_back([&, run] {
      ProgramOptions options = dir.options();
      options.timeoutSeconds = 120;
      start.arrive_and_wait();
      results[run] =
          runProgram(builtProgram("korvan"), {requestLineOf(run)}, options);
    });
  }
  for (std::thread& run : runs) run.join();
  return results;
}

TEST(KorvanLoadTest, ThirtyTwoRunsAtOnceAgainstOneDirectory) {
  BbsDirectory dir;
  const std::string whitePages = busyWhitePagesFile();
  dir.writeConfiguration(" ", "WP.DAT", "WC.DAT", "Net at 8");
  writeFile(dir.file("WP.DAT"), whitePages);
  writeFile(dir.file("WC.DAT"), whitePages);

  CopyWatcher watcher{dir.path() / "WC.DAT", whitePages};
  std::thread reader([&] { watcher.watch(); });
  auto began = std::chrono::steady_clock::now();
  std::vector<ProgramResult> results = runAtOnce(dir, kRuns, requestLine);
  auto wall = std::chrono::steady_clock::now() - began;
  watcher.stop = true;
  reader.join();

  int failures = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(requestLine(run));
    const ProgramResult& result = results[run];
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.signal, 0);
    if (failing(run)) {
      ++failures;
      EXPECT_EQ(result.standardError, errorReport(76, "Path not found"));
    } else {
      EXPECT_EQ(result.standardError, "");
      EXPECT_EQ(readFile(dir.file(runName(run) + ".OUT")),
                expectedListing(std::string("C").append(runName(run))));
    }
  }
  std::string log;
  for (int i = 0; i < failures; ++i) log += errorLogEntry(76);
  EXPECT_EQ(readFile(dir.file("ERROR.LOG")), log)
      << "entries of runs failing at the same moment must stay whole";
  EXPECT_EQ(readFile(dir.file("WP.DAT")), whitePages);
  EXPECT_EQ(readFile(dir.file("WC.DAT")), whitePages);
  EXPECT_GT(watcher.reads, 0);
  EXPECT_EQ(watcher.partial, 0) << "of " << watcher.reads << " reads";
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().filename().string().front(), '.')
        << "a temporary copy was left: " << entry.path();
  }

  auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(wall).count();
  ::testing::Test::RecordProperty("runs", kRuns);
  ::testing::Test::RecordProperty("wall_ms", static_cast<int>(milliseconds));
  ::testing::Test::RecordProperty("error_log_entries", failures);
  ::testing::Test::RecordProperty("working_copy_reads", watcher.reads);
  std::cout << "[ figures  ] " << kRuns << " runs at once in " << milliseconds
            << " ms, " << failures << " ERROR.LOG entries, " << watcher.reads
            << " reads of the working copy, " << watcher.partial
            << " of them partial\n";
}

// A log that ends in a Ctrl-Z is written from the Ctrl-Z on: runs that fail
// at the same moment must still each leave a whole entry, none written over
// by another that found the same Ctrl-Z.
TEST(KorvanLoadTest, FailingRunsAtOnceAfterACtrlZInTheLog) {
  BbsDirectory dir;
  dir.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
  writeFile(dir.file("WP.DAT"), whitePagesFile({{'U', 0, "T1", "Q1AAA"}}));
  const std::string earlier = errorLogEntry(53);
  writeFile(dir.file("ERROR.LOG"), earlier + "\x1a\x1a\x1a");

  constexpr int kFailingRuns = 16;
  runAtOnce(dir, kFailingRuns,
            [](int run) { return "@NODIR\\" + runName(run) + " <Q1ABC> *AT"; });

  std::string log = earlier;
  for (int i = 0; i < kFailingRuns; ++i) log += errorLogEntry(76);
  // The first entry to land writes over all three Ctrl-Z bytes.
  EXPECT_EQ(readFile(dir.file("ERROR.LOG")), log);
}

}  // namespace
}  // namespace korvan
