#include "platform/stale_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// In the directory named, whether relative or whole, only entries that
// match and were last changed more than the age ago go, and no directory.
TEST(StaleFilesTest, OldMatchingFilesOfTheDirectoryNamedGo) {
  testing::TempDir dir;
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(11);
  for (const std::string& where :
       {std::string("sub"), (dir.path() / "whole").string()}) {
    SCOPED_TRACE(where);
    fs::create_directory(where);
    for (const char* name : {"OLD.TMP", "YOUNG.TMP", "OLD.KEEP"}) {
      testing::writeFile((fs::path(where) / name).string(), "left");
    }
    fs::create_directory(fs::path(where) / "DIR.TMP");
    for (const char* name : {"OLD.TMP", "OLD.KEEP"}) {
      fs::last_write_time(fs::path(where) / name, old);
    }
    // wine sets no directory's time: there the directory is a young one.
    std::error_code ignored;
    fs::last_write_time(fs::path(where) / "DIR.TMP", old, ignored);
    testing::writeFile(dir.file("HERE.TMP"), "not in the directory named");
    fs::last_write_time(dir.file("HERE.TMP"), old);
    std::vector<Text> removed = removeStaleFiles(
        [](std::string_view name) { return name.ends_with(".TMP"); },
        std::chrono::minutes(10), where);
    EXPECT_EQ(removed, std::vector<Text>{"OLD.TMP"});
    EXPECT_EQ(namesIn(where),
              (std::vector<std::string>{"DIR.TMP", "OLD.KEEP", "YOUNG.TMP"}));
    EXPECT_TRUE(fs::exists(dir.file("HERE.TMP")));
  }
}

}  // namespace
}  // namespace korvan
