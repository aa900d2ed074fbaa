// A host stops an adapter while korvan's run makes the working copy
// (KORVAN.CFG's third line): the copy's temporary file beside it, as large as
// the white pages once cp is done, goes with the reply file, and cp is
// stopped too. The white pages here are a FIFO that the test feeds, so that
// cp is writing the temporary file, and waits for more, when the signal
// comes. What a program killed outright left is removed by the next copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/adapter_bbs.h"
#include "support/background_program.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kFed = 4096;

bool isCopyTemporary(const std::string& name) {
  return name.starts_with(".korvan-copy-");
}

// The names in the directory that are the copy's temporary files.
std::vector<std::string> copyTemporaries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (isCopyTemporary(name)) names.push_back(name);
  }
  return names;
}

// Waits for the event: a temporary file of the copy holding at least bytes
// (cp has it open and writes it). Its path, or none after the guard.
std::optional<fs::path> waitForCopyWriting(const std::string& directory,
                                           std::uintmax_t bytes) {
  auto guard = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < guard) {
    for (const std::string& name : copyTemporaries(directory)) {
      std::error_code error;
      fs::path path = fs::path(directory) / name;
      if (fs::file_size(path, error) >= bytes && !error) return path;
    }
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

// Whether a process runs with the text among its arguments (/proc).
bool processWithArgument(const std::string& text) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string line(std::istreambuf_iterator<char>(in), {});
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Waits for the event: no process runs with the text among its arguments.
bool waitForNoProcessWith(const std::string& text) {
  auto guard = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < guard) {
    if (!processWithArgument(text)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

class AdapterStopTest : public ::testing::Test {
 protected:
  AdapterStopTest() {
    fs::create_directory(host_.file("pg"));
    bbs_.directory().writeConfiguration(" ", "WPFIFO.DAT", "WPCOPY.DAT",
                                        "note");
  }

  // korvan-pg asked for AT U, as FBB's PG server starts it.
  std::unique_ptr<testing::BackgroundProgram> startPg() {
    testing::ProgramOptions options;
    options.directory = host_.file("pg");
    options.environment["KORVAN_BBS"] = bbs_.path();
    return std::make_unique<testing::BackgroundProgram>(
        testing::builtProgram("korvan-pg"),
        std::vector<std::string>{"Q1ABC-0", "0", "3616", "1", "AT", "U"},
        options);
  }

  testing::AdapterBbs bbs_;
  testing::TempDir host_;
};

TEST_F(AdapterStopTest, AStopDuringTheWorkingCopyLeavesNothingBehind) {
  const std::string fifo = bbs_.directory().file("WPFIFO.DAT");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(::testing::Message() << "signal " << signal);
    // Read and write: the open does not wait for cp, and cp, reading, waits
    // for more rather than seeing the end.
    int feed = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    ASSERT_EQ(write(feed, std::string(kFed, 'W').data(), kFed),
              static_cast<ssize_t>(kFed));
    std::unique_ptr<testing::BackgroundProgram> pg = startPg();
    std::optional<fs::path> writing = waitForCopyWriting(bbs_.path(), kFed);
    ASSERT_TRUE(writing) << "cp never wrote its temporary file: "
                         << pg->standardError();
    pg->signal(signal);
    testing::ProgramResult result = pg->wait();
    EXPECT_EQ(result.exitCode, -1) << "ended by the signal, as it would have";
    EXPECT_EQ(result.signal, signal);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_FALSE(fs::exists(*writing));
    EXPECT_EQ(copyTemporaries(bbs_.path()), std::vector<std::string>{});
    EXPECT_FALSE(bbs_.replyFileLeft());
    EXPECT_FALSE(fs::exists(bbs_.directory().file("WPCOPY.DAT")));
    // cp was stopped with it, though the white pages would give it more.
    EXPECT_TRUE(waitForNoProcessWith(writing->filename().string()))
        << "cp still copies";
    close(feed);
  }
}

// A temporary file of a copy that nobody wrote for more than 10 minutes is
// removed before the next copy; a younger one, one of another name, and a
// directory stay.
TEST_F(AdapterStopTest, StaleCopyTemporariesAreRemovedBeforeTheFirstCopy) {
  const std::string dir = bbs_.path();
  bbs_.directory().writeConfiguration(" ", "WP.DAT", "WPCOPY.DAT", "note");
  auto stale = fs::file_time_type::clock::now() - 11min;
  for (const char* name : {".korvan-copy-AbC123", ".korvan-copy-x",
                           ".korvan-copy-young1", ".korvan-copy-dir123"}) {
    fs::path path = fs::path(dir) / name;
    if (std::string(name).ends_with("dir123")) {
      fs::create_directory(path);
    } else {
      testing::writeFile(path.string(), "a copy cut short");
    }
    if (!std::string(name).ends_with("young1"))
      fs::last_write_time(path, stale);
  }
  testing::ProgramResult run = bbs_.directory().korvan("@U7 <Q1ABC> *AT U");
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_TRUE(bbs_.directory().reply("U7.OUT"));
  std::vector<std::string> left = copyTemporaries(dir);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{".korvan-copy-dir123", ".korvan-copy-x",
                                      ".korvan-copy-young1"}));
  EXPECT_EQ(testing::readFile(dir + "/WPCOPY.DAT"),
            testing::readFile(dir + "/WP.DAT"));
}

}  // namespace
}  // namespace korvan
