// What the korvan --check tests share: a BBS directory a run works in, and
// a snapshot of everything in a directory, taken before a check and
// compared after it.
#ifndef KORVAN_TESTS_E2E_CHECK_DIRECTORY_H_
#define KORVAN_TESTS_E2E_CHECK_DIRECTORY_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/white_pages_fixture.h"

namespace korvan::testing {

// Every entry below a directory with its kind, permissions, time written
// and contents: a check that changes anything changes this.
inline std::map<std::string, std::string> snapshot(
    const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(root)) {
    fs::file_status status = fs::symlink_status(entry.path());
    std::string facts =
        std::to_string(static_cast<int>(status.type())) + " " +
        std::to_string(static_cast<unsigned>(status.permissions())) + " " +
        std::to_string(
            fs::last_write_time(entry.path()).time_since_epoch().count());
    if (entry.is_regular_file())
      facts.append(" ").append(readFile(entry.path()));
    entries[fs::relative(entry.path(), root).string()] = facts;
  }
  return entries;
}

class KorvanCheckTest : public ::testing::Test {
 protected:
  // A BBS directory a run works in: CR LF files, a white-pages file of two
  // records after the header, the help file.
  void writeWorkingDirectory() {
    dir_.writeConfiguration(".\\", "WP.DAT", "WP.DAT", "sysop note");
    writeFile(dir_.file("KORVAN.REP"), "Help line" + kCrLf);
    writeFile(dir_.file("WP.DAT"),
              whitePagesFile(
                  {{'U', 0, "Q1ABC", "Q1BBS"}, {'U', 40, "Q2ABC", "Q1BBS"}}));
  }

  BbsDirectory dir_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_CHECK_DIRECTORY_H_
