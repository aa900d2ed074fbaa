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
#include "platform/host_inspection.h"
#include "platform/platform.h"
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
  // Its environment is that of korvanReply's runs (SAMAPI, for one).
  BbsDirectory& directory() { return dir_; }

  // The reply file korvan writes for "@EXPECT <tail>", taken away again.
  std::string korvanReply(const std::string& tail) const {
    EXPECT_EQ(dir_.korvan("@EXPECT " + tail).exitCode, 0);
    std::optional<std::string> reply = dir_.reply("EXPECT.OUT");
    EXPECT_TRUE(reply) << tail;
    std::filesystem::remove(dir_.file("EXPECT.OUT"));
    return reply.value_or("");
  }

  // korvan's console line for "@EXPECT <tail>": what an adapter's log must
  // carry when korvan's run fails here.
  std::string korvanConsole(const std::string& tail) const {
    ProgramResult result = dir_.korvan("@EXPECT " + tail);
    EXPECT_EQ(result.exitCode, 0);
    std::string line = result.standardError;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
      line.pop_back();
    }
    return line;
  }

  // The ways korvan's run fails in a BBS directory, each made here.
  struct Breakage {
    const char* name;
    void (*breakIn)(const AdapterBbs& bbs);
    const char* failed;  // the run's file call that fails; empty: none
  };

  // What an adapter's log says after korvan's console line of a run broken
  // so here: the file call that failed, as whom and in which directory, as
  // this host's inspection tells them.
  std::string failedStep(const Breakage& breakage) const {
    if (*breakage.failed == '\0') return "";
    HostPlatform host;
    HostInspection& inspection = *host.platform().hostInspection;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    std::string directory = inspection.workingDirectory();
    std::filesystem::current_path(before);
    return std::string(" (it failed ") + breakage.failed + " as " +
           inspection.user().described + ", in " + directory + ")";
  }
  static std::vector<Breakage> kBreakages() {
    return {
        {"no KORVAN.CFG",
         [](const AdapterBbs& bbs) {
           std::filesystem::remove(bbs.dir_.file("KORVAN.CFG"));
         },
         ""},
        {"a KORVAN.CFG with LF line ends",
         [](const AdapterBbs& bbs) {
           writeFile(bbs.dir_.file("KORVAN.CFG"), " \nWP.DAT\nWP.DAT\nnote\n");
         },
         ""},
        {"a missing white-pages directory",
         [](const AdapterBbs& bbs) {
           bbs.dir_.writeConfiguration(" ", "gone/WP.DAT", "gone/WP.DAT",
                                       "note");
         },
         "creating GONE/WP.DAT"},
        {"white pages that are a directory",
         [](const AdapterBbs& bbs) {
           std::filesystem::create_directory(bbs.dir_.file("WPD"));
           bbs.dir_.writeConfiguration(" ", "WPD", "WPD", "note");
         },
         "opening WPD, a directory"},
    };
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
  // Whether a reply file (*.OUT) stays in the directory.
  bool replyFileLeft() const {
    for (const std::string& name : files()) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".OUT")
        return true;
    }
    return false;
  }

 private:
  BbsDirectory dir_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_ADAPTER_BBS_H_
