// A fresh directory under the system's temporary directory, for the files a
// test, a benchmark or a fuzz target makes: created with the object,
// removed with everything in it when the object goes. Reading and writing
// whole files go with it.
#ifndef KORVAN_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_
#define KORVAN_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvan::testing {

class ScratchDirectory {
 public:
  // The directory is named prefix-XXXXXX, the X's made unique.
  explicit ScratchDirectory(std::string_view prefix);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, std::string_view bytes);
std::string readFile(const std::filesystem::path& path);
bool fileExists(const std::filesystem::path& path);
// The file's bytes, or nothing when there is no such file.
std::optional<std::string> readFileIfThere(const std::filesystem::path& path);
// How many entries the directory holds, of any kind.
std::size_t entriesIn(const std::filesystem::path& directory);

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_
