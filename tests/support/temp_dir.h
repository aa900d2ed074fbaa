// A fresh directory for one test, made the current directory while it lives
// and removed with everything in it afterwards.
#ifndef KORVAN_TESTS_SUPPORT_TEMP_DIR_H_
#define KORVAN_TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace korvan::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(std::string_view name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

void writeFile(const std::filesystem::path& path, std::string_view bytes);
std::string readFile(const std::filesystem::path& path);
bool fileExists(const std::filesystem::path& path);
bool runningAsRoot();

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_TEMP_DIR_H_
