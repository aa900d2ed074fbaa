#include "adapters/answerer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "driver/run_cycle.h"
#include "platform/platform.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::RecordingConsole;
using testing::TempDir;
using testing::workedExampleFile;
using testing::writeFile;

class KorvanAnswererTest : public ::testing::Test {
 protected:
  KorvanAnswererTest() {
    platform_ = host_.platform();
    platform_.console = &console_;
  }

  void writeBbs(const std::string& note = "") {
    writeFile(dir_.file("KORVAN.CFG"),
              " \r\nWP.DAT\r\nWP.DAT\r\n" + note + "\r\n");
    writeFile(dir_.file("WP.DAT"), workedExampleFile());
  }

  // What the run cycle writes for the same request line under a name of the
  // test's own.
  std::string replyOfTheRunCycle(const std::string& tail) {
    runKorvan(platform_, "@EXPECT " + tail);
    std::string reply = readFile(dir_.file("EXPECT.OUT"));
    std::filesystem::remove(dir_.file("EXPECT.OUT"));
    return reply;
  }

  std::vector<std::string> filesInBbs() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  HostPlatform host_;
  RecordingConsole console_;
  Platform platform_;
};

TEST_F(KorvanAnswererTest, TheReplyIsTheRunCyclesReplyFileWhichIsThenRemoved) {
  writeBbs("Q9ZZZ sysop note");
  KorvanAnswerer answerer(platform_, 77);
  const Request requests[] = {
      {"AT", "U"}, {"TO", ""}, {"AT", "?"}, {"AT", "I"}};
  for (const Request& request : requests) {
    SCOPED_TRACE(requestWords(request));
    std::optional<Text> reply = answerer.answer("Q9ZZZ", request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, replyOfTheRunCycle("<Q9ZZZ> *" + requestWords(request)));
    EXPECT_EQ(filesInBbs(), (std::vector<std::string>{"KORVAN.CFG", "WP.DAT"}));
  }
  EXPECT_NE(
      answerer.answer("Q9ZZZ", {"AT", "U"})
          ->find("Q9ZZZ, Korvan Found  2  current  Type (U) AT addresses"),
      std::string::npos);
}

// One process answers every request of a session: no run may leave a file
// open behind it.
TEST_F(KorvanAnswererTest, AnswersLeaveNoFileOpen) {
  writeBbs("note");
  KorvanAnswerer answerer(platform_, 77);
  auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  answerer.answer("Q9ZZZ", {"AT", "U"});
  auto before = openFiles();
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(answerer.answer("Q9ZZZ", {i % 2 ? "TO" : "AT", ""}));
  }
  ASSERT_TRUE(answerer.answer("Q9ZZZ", {"AT", "?"}));
  ASSERT_TRUE(answerer.answer("Q9ZZZ", {"AT", "I"}));
  EXPECT_EQ(openFiles(), before);
}

TEST_F(KorvanAnswererTest, NoReplyFileIsNoReply) {
  KorvanAnswerer answerer(platform_, 77);
  EXPECT_FALSE(answerer.answer("Q9ZZZ", {"AT", "U"}));
  EXPECT_NE(console_.record().find("Bad or missing setup file"),
            std::string::npos);
}

TEST_F(KorvanAnswererTest, AStaleReplyOfAnEarlierProcessIsNotTaken) {
  writeBbs();
  writeFile(dir_.file("K77N1.OUT"), "stale");
  KorvanAnswerer answerer(platform_, 77);
  EXPECT_NE(answerer.answer("Q9ZZZ", {"AT", ""}), Text("stale"));
  EXPECT_FALSE(fileExists(dir_.file("K77N1.OUT")));
}

}  // namespace
}  // namespace korvan
