// The BBS directory as the host guides make it (docs/bpq.md's,
// docs/fbb.md's and docs/jnos.md's lines, run by /bin/sh as the sysop types
// them, in a directory of the test's for /var/lib/korvan and the user nobody
// for the host's user bbs): made by root, handed to the host's user with chown,
// and judged by korvan --check --as with that user's rights. Without the
// guide's chown the same check finds the fault and names the chown. Root
// alone can make the scene; elsewhere the tests skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/guide_blocks.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using testing::ProgramResult;

class GuideBbsDirectoryTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!testing::runningAsRoot()) GTEST_SKIP() << "chown needs root";
    if (!testing::targetEmulator().empty()) {
      GTEST_SKIP() << "the guide's lines start the programs by name, which "
                      "cannot run under the emulator";
    }
    // As /var/lib is: others may pass through.
    fs::permissions(scratch_.path(), fs::perms(0755));
  }

  // The guide's block, its places the test's, without the lines given.
  std::vector<std::string> guideLines(
      const std::vector<std::string>& leftOut = {}) const {
    std::vector<std::string> lines;
    for (const std::string& line : testing::guideBlock(
             GetParam(), std::string(GetParam()) + "-bbs-directory")) {
      std::string tested = testing::withPlaces(
          line, {{"/var/lib/korvan", (scratch_.path() / "korvan").string()},
                 {"chown -R bbs:", "chown -R nobody:"},
                 {"--as bbs", "--as nobody"}});
      bool kept = true;
      for (const std::string& part : leftOut) {
        if (line.rfind(part, 0) == 0) kept = false;
      }
      if (kept) lines.push_back(tested);
    }
    return lines;
  }

  // The lines one after the other, as typed at root's shell, with the
  // built programs first on the PATH; the last one's result.
  ProgramResult run(const std::vector<std::string>& lines) const {
    ProgramResult result;
    // Root's working directory, which the runner also makes the runtime
    // directory: apart from the guide's /var/lib/korvan.
    const fs::path home = scratch_.path() / "root";
    fs::create_directories(home);
    ProgramOptions options;
    options.directory = home.string();
    const char* path = std::getenv("PATH");
    options.environment["PATH"] =
        fs::path(testing::builtProgram("korvan")).parent_path().string() + ":" +
        (path == nullptr ? "/usr/bin:/bin" : path);
    for (const std::string& line : lines) {
      result = testing::runProgram("/bin/sh", {"-c", line}, options);
      if (result.exitCode != 0) return result;
    }
    return result;
  }

  testing::TempDir scratch_;
};

TEST_P(GuideBbsDirectoryTest, TheGuidesLinesMakeADirectoryTheHostsUserMayUse) {
  std::vector<std::string> lines = guideLines();
  ASSERT_EQ(lines.size(), 4u);
  ProgramResult check = run(lines);
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput << check.standardError;
  EXPECT_NE(check.standardOutput.find("checked as nobody (uid 65534)"),
            std::string::npos)
      << check.standardOutput;
  EXPECT_EQ(check.standardOutput.find("PROBLEM"), std::string::npos)
      << check.standardOutput;
}

TEST_P(GuideBbsDirectoryTest, WithoutTheChownTheCheckNamesIt) {
  ProgramResult check = run(guideLines({"chown "}));
  EXPECT_EQ(check.exitCode, 1) << check.standardOutput << check.standardError;
  EXPECT_NE(check.standardOutput.find("PROBLEM"), std::string::npos)
      << check.standardOutput;
  EXPECT_NE(check.standardOutput.find("chown -R nobody"), std::string::npos)
      << check.standardOutput;
}

INSTANTIATE_TEST_SUITE_P(Guides, GuideBbsDirectoryTest,
                         ::testing::Values("bpq", "fbb", "jnos"));

}  // namespace
}  // namespace korvan
