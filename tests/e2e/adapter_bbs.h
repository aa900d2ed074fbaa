// The BBS directory of the adapters' end-to-end tests, and the reply the
// built korvan writes in it for a request line: what every adapter must
// pass on, byte for byte. The host's own directories (FBB's tree, a PG
// directory) live in a directory of their own beside it.
#ifndef KORVAN_TESTS_E2E_ADAPTER_BBS_H_
#define KORVAN_TESTS_E2E_ADAPTER_BBS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/bbs_directory.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan::testing {

class AdapterBbs {
 public:
  // The worked example's white pages, a help file and a sysop note.
  AdapterBbs() {
    dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", "Q1BBS sysop note");
    writeFile(dir_.file("WP.DAT"), workedExampleFile());
    writeFile(dir_.file("KORVAN.REP"), "Send AT or TO, and a type.\r\n");
  }

  std::string path() const { return dir_.path().string(); }
  const BbsDirectory& directory() const { return dir_; }

  // The reply file korvan writes for "@EXPECT <tail>", taken away again.
  std::string korvanReply(const std::string& tail) const {
    EXPECT_EQ(dir_.korvan("@EXPECT " + tail).exitCode, 0);
    std::optional<std::string> reply = dir_.reply("EXPECT.OUT");
    EXPECT_TRUE(reply) << tail;
    std::filesystem::remove(dir_.file("EXPECT.OUT"));
    return reply.value_or("");
  }

  // The names in the directory: a reply file left behind shows here.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> kFiles() {
    return {"KORVAN.CFG", "KORVAN.REP", "WP.DAT"};
  }

 private:
  BbsDirectory dir_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_ADAPTER_BBS_H_
