// A BBS directory for the adapters' end-to-end tests, and the reply the
// built korvan writes in it for a request line: what every adapter must
// pass on, byte for byte.
#ifndef KORVAN_TESTS_E2E_ADAPTER_BBS_H_
#define KORVAN_TESTS_E2E_ADAPTER_BBS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/bbs_files.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan::testing {

class AdapterBbs {
 public:
  // The BBS directory in root/bbs: the worked example's white pages, a help
  // file and a sysop note.
  explicit AdapterBbs(const std::filesystem::path& root) : path_(root / "bbs") {
    std::filesystem::create_directory(path_);
    writeFile(path_ / "KORVAN.CFG",
              configuration(" ", "WP.DAT", "WP.DAT", "Q1BBS sysop note"));
    writeFile(path_ / "WP.DAT", workedExampleFile());
    writeFile(path_ / "KORVAN.REP", "Send AT or TO, and a type.\r\n");
  }

  std::string path() const { return path_.string(); }

  // The reply file korvan writes for "@EXPECT <tail>", taken away again.
  std::string korvanReply(const std::string& tail) const {
    ProgramOptions options;
    options.directory = path();
    ProgramResult result =
        runProgram(builtProgram("korvan"), {"@EXPECT " + tail}, options);
    EXPECT_EQ(result.exitCode, 0);
    std::filesystem::path reply = path_ / "EXPECT.OUT";
    EXPECT_TRUE(fileExists(reply)) << tail;
    if (!fileExists(reply)) return {};
    std::string content = readFile(reply);
    std::filesystem::remove(reply);
    return content;
  }

  // The names in the directory: what a run left behind shows here.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<std::string> kFiles() {
    return {"KORVAN.CFG", "KORVAN.REP", "WP.DAT"};
  }

 private:
  std::filesystem::path path_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_ADAPTER_BBS_H_
