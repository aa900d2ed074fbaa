// The packaged import units' defaults against Debian's FBB as installed:
// the file they read and watch is wp/wp.sys in the data directory that
// fbbgetconf gives when fbb.conf names none, which is where xfbbd keeps its
// white pages. Skipped where fbb is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "e2e/bbs_files.h"
#include "support/program_runner.h"
#include "support/scratch_directory.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readFile;
using testing::TempDir;

constexpr const char* kFbbGetConf = "/usr/sbin/fbbgetconf";
const std::string kPackaging = std::string(KORVAN_SOURCE_DIR) + "/packaging";

// The value after "key=" on the unit file's line that begins with it.
std::string unitValue(const std::string& unit, const std::string& key) {
  std::istringstream text(readFile(kPackaging + "/" + unit));
  for (std::string line; std::getline(text, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  ADD_FAILURE() << "no " << key << " in " << unit;
  return "";
}

// fbbgetconf's default for a key, asked with an fbb.conf that sets nothing.
std::string fbbDefault(const std::string& key) {
  TempDir scratch;
  testing::writeFile(scratch.path() / "fbb.conf", "");
  ProgramOptions options;
  options.directory = scratch.path().string();
  ProgramResult asked = testing::runProgram(
      kFbbGetConf, {"-f", (scratch.path() / "fbb.conf").string(), key},
      options);
  EXPECT_EQ(asked.exitCode, 0) << asked.standardError;
  std::string value = asked.standardOutput;
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) {
    value.pop_back();
  }
  return value;
}

TEST(ImportUnitsFbbTest, DefaultsReadAndWatchTheFileDebiansFbbWrites) {
  if (!std::filesystem::exists(kFbbGetConf)) {
    GTEST_SKIP() << "Debian's fbb is not installed (" << kFbbGetConf << ")";
  }
  std::string data = fbbDefault("data");
  ASSERT_FALSE(data.empty());
  std::string whitePages = data + "/wp/wp.sys";
  EXPECT_EQ(unitValue("korvan-wp-import@.service.in", "Environment"),
            "KORVAN_IMPORT_FROM=fbb");
  std::istringstream service(
      readFile(kPackaging + "/korvan-wp-import@.service.in"));
  bool sourceSeen = false;
  for (std::string line; std::getline(service, line);) {
    const std::string key = "Environment=KORVAN_IMPORT_SOURCE=";
    if (line.rfind(key, 0) != 0) continue;
    EXPECT_EQ(line.substr(key.size()), whitePages);
    sourceSeen = true;
  }
  EXPECT_TRUE(sourceSeen);
  EXPECT_EQ(unitValue("korvan-wp-import@.path", "PathChanged"), whitePages);
}

}  // namespace
}  // namespace korvan
