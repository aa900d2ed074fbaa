/*
 * Makes uniquely named directories under the system's temporary directory and deletes them with
 * their contents, and gives whole-file helpers beside them. The constructor leaves path_ set only
 * after it has created the directory itself, so the destructor's recursive removal acts on nothing
 * that was there before. The readers and the writer raise std::runtime_error when a file cannot be
 * opened.
 */
#include "support/scratch_directory.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace korvan::testing {

ScratchDirectory::ScratchDirectory(std::string_view prefix) {
  // A fresh name each try; create_directory refuses one that exists.
  std::random_device random;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int tries = 0; tries < 100; ++tries) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%08x",
                  static_cast<unsigned>(random()));
    std::filesystem::path candidate = base / std::string(prefix).append(suffix);
    std::error_code error;
    // False covers a name already taken and any other failure alike, so a temporary directory that
    // cannot be written to ends in the throw below after 100 tries.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, since an exception leaving
  // a destructor would end the program.
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The link itself is looked at, not its target: a dangling symbolic link counts as there, and
// readFileIfThere then throws from readFile instead of returning nothing.
bool fileExists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(
      std::filesystem::symlink_status(path, ignored));
}

std::optional<std::string> readFileIfThere(const std::filesystem::path& path) {
  if (!fileExists(path)) return std::nullopt;
  return readFile(path);
}

std::size_t entriesIn(const std::filesystem::path& directory) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(directory),
                    std::filesystem::directory_iterator()));
}

}  // namespace korvan::testing
