// One table of requests against BBS directories that the test makes, with
// everything each run leaves (its console lines, the reply file, ERROR.LOG)
// written into one transcript and compared with the transcript committed in
// golden/reply_table.txt. Every target the suite runs on (x86-64, arm64 and
// armhf under qemu, Windows under wine) compares with the same file, so
// their replies are byte for byte the same.
//
// The version is written as @VERSION@, so that a new version changes no
// transcript. KORVAN_UPDATE_GOLDEN=1 rewrites the committed one instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/version.h"
#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::kCrLf;
using testing::ProgramResult;
using testing::readFile;
using testing::whitePagesFile;
using testing::workedExampleFile;
using testing::writeFile;

const std::filesystem::path kGolden = std::filesystem::path(KORVAN_SOURCE_DIR) /
                                      "tests/e2e/golden/reply_table.txt";

// A text with its bytes escaped, broken into lines after each line feed so
// that a reader can follow it.
std::string shown(const std::string& bytes) {
  std::string text;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    text += escapedForDisplay(bytes.substr(start, end - start)) + "\n";
    start = end;
  }
  return text;
}

struct Setup {
  const char* name;
  std::function<void(BbsDirectory&)> write;
  std::vector<std::string> requests;
};

void sampleDirectory(BbsDirectory& dir) {
  dir.writeConfiguration(".\\", "WP.DAT", "WP.DAT", "NOTE FROM THE SYSOP");
  writeFile(dir.file("WP.DAT"),
            workedExampleFile() +
                testing::whitePagesRecord({'B', 0, "Q9BBS", "Q9BBS"}) +
                testing::whitePagesRecord({'U', 34, "Q8OLD", "Q1BBS"}));
  writeFile(dir.file("KORVAN.REP"),
            "Help line one" + kCrLf + "Help line two" + kCrLf);
}

const Setup kSetups[] = {
    {"sample directory",
     sampleDirectory,
     {"@U7 <Q1ABC> *AT", "@U7 <Q1ABC> *AT U", "@U7 <Q1ABC> *TO",
      "@U7 <Q1ABC> *TO B", "@U7 <Q1ABC> *AT ?", "@U7 <Q1ABC> *AT H",
      "@U7 <Q1ABC> *AT I", "@U7 <Q1ABC> *", "@U7 <Q1ABC> AT U",
      "@U7 <Q1ABC> *XY U", "@U7 <Q1ABC> *XY Z", "@ <NOCALL> *at u",
      "@NODIR\\U7 <Q1ABC> *AT", "@U7 <Q1ABC <Q2ABC> *AT  B"}},
    {"no help file and no note",
     [](BbsDirectory& dir) {
       dir.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
       writeFile(dir.file("WP.DAT"), workedExampleFile());
     },
     {"@U7 <Q1ABC> *AT ?", "@U7 <Q1ABC> *AT I", "@U7 <Q1ABC> *TO"}},
    {"white pages in a missing directory",
     [](BbsDirectory& dir) {
       dir.writeConfiguration(".\\", "NODIR\\WP.DAT", "NODIR\\WP.DAT", "N");
     },
     {"@U7 <Q1ABC> *AT"}},
    {"white-pages file missing",
     [](BbsDirectory& dir) {
       dir.writeConfiguration(".\\", "WP.DAT", "WP.DAT", "N");
     },
     {"@U7 <Q1ABC> *AT"}},
    {"no KORVAN.CFG", [](BbsDirectory&) {}, {"@U7 <Q1ABC> *AT"}},
    {"LF-only KORVAN.CFG",
     [](BbsDirectory& dir) {
       writeFile(dir.file("KORVAN.CFG"), ".\\\nWP.DAT\nWP.DAT\nN\n");
     },
     {"@U7 <Q1ABC> *AT"}},
    {"working copy",
     [](BbsDirectory& dir) {
       dir.writeConfiguration(".\\", "WP.DAT", "WC.DAT", "N");
       writeFile(dir.file("WP.DAT"), workedExampleFile());
       writeFile(dir.file("WC.DAT"), whitePagesFile({}));
     },
     {"@U7 <Q1ABC> *AT U"}},
    {"generated white pages",
     [](BbsDirectory& dir) {
       dir.writeConfiguration(".\\", "BIG.DAT", "BIG.DAT", "N");
       ProgramResult made = dir.run(
           "korvan-wp",
           {"gen", "--records", "20000", "--seed", "7", "-o", "BIG.DAT"});
       ASSERT_EQ(made.exitCode, 0) << made.standardError;
     },
     {"@U7 <Q1ABC> *AT", "@U7 <Q1ABC> *TO U", "@U7 <Q1ABC> *AT B"}},
};

// The version written as @VERSION@.
std::string withoutVersion(std::string text) {
  const std::string version = KORVAN_VERSION;
  for (std::size_t at = text.find(version); at != std::string::npos;
       at = text.find(version, at)) {
    text.replace(at, version.size(), "@VERSION@");
  }
  return text;
}

std::string transcript() {
  std::string text;
  for (const Setup& setup : kSetups) {
    for (const std::string& request : setup.requests) {
      BbsDirectory dir;
      setup.write(dir);
      ProgramResult result = dir.korvan(request);
      text += "== " + std::string(setup.name) + ": " + request + "\n";
      text += "-- exit code " + std::to_string(result.exitCode) + "\n";
      text += "-- console\n" + shown(result.standardError);
      for (const char* name : {"U7.OUT", "LO.OUT", "ERROR.LOG"}) {
        std::optional<std::string> bytes = dir.reply(name);
        if (bytes) {
          text +=
              "-- " + std::string(name) + "\n" + shown(withoutVersion(*bytes));
        }
      }
    }
  }
  return text;
}

TEST(ReplyTableTest, EveryTargetGivesTheCommittedReplies) {
  std::string made = transcript();
  if (std::getenv("KORVAN_UPDATE_GOLDEN") != nullptr) {
    writeFile(kGolden, made);
    GTEST_SKIP() << "rewrote " << kGolden;
  }
  EXPECT_EQ(made, readFile(kGolden))
      << "KORVAN_UPDATE_GOLDEN=1 rewrites it once a change is meant";
}

}  // namespace
}  // namespace korvan
