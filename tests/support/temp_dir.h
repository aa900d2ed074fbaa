// A fresh directory for one test, made the current directory while it lives
// and removed with everything in it afterwards.
#ifndef KORVAN_TESTS_SUPPORT_TEMP_DIR_H_
#define KORVAN_TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <string>
#include <string_view>

#include "support/scratch_directory.h"

namespace korvan::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return scratch_.path(); }
  std::string file(std::string_view name) const;

 private:
  ScratchDirectory scratch_{"korvan-test"};
  std::filesystem::path previous_;
};

bool runningAsRoot();

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_TEMP_DIR_H_
