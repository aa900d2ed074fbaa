// A BBS directory for whole runs of the built programs: a fresh temporary
// directory (the current one while it lives), its KORVAN.CFG, the programs
// started there as the host starts them, and the reply files they leave.
#ifndef KORVAN_TESTS_E2E_BBS_DIRECTORY_H_
#define KORVAN_TESTS_E2E_BBS_DIRECTORY_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan::testing {

class BbsDirectory {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string file(std::string_view name) const { return dir_.file(name); }

  // KORVAN.CFG with its four lines.
  void writeConfiguration(const std::string& home,
                          const std::string& whitePages,
                          const std::string& workingCopy,
                          const std::string& note) const;

  // What every run here is started with: this directory and the
  // environment below.
  ProgramOptions options() const;
  std::map<std::string, std::string> environment;

  // korvan with the request line as its one argument; fileLimit above 0 is
  // the most files it may have open.
  ProgramResult korvan(const std::string& requestLine, int fileLimit = 0) const;
  // korvan with the arguments as they stand, in any number.
  ProgramResult korvanWithArguments(
      const std::vector<std::string>& arguments) const;
  // Any built program (korvan-wp, korvan-callbook) by its name.
  ProgramResult run(const std::string& program,
                    const std::vector<std::string>& arguments) const;

  // The reply file's content, or nothing when the run left none.
  std::optional<std::string> reply(const std::string& name = "U7.OUT") const;

 private:
  TempDir dir_;
};

// The fixture of tests that send requests: a BBS directory whose KORVAN.CFG
// names WP.DAT as white pages and working copy, with a blank home and no
// note.
class BbsDirectoryTest : public ::testing::Test {
 protected:
  BbsDirectoryTest() { dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", ""); }

  ProgramResult korvan(const std::string& requestLine) const {
    return dir_.korvan(requestLine);
  }
  std::optional<std::string> reply(const std::string& name = "U7.OUT") const {
    return dir_.reply(name);
  }

  BbsDirectory dir_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_BBS_DIRECTORY_H_
