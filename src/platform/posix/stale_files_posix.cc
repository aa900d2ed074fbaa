/*
 * Deletes the entries of one directory whose names match and whose last change is older than the
 * given age, and returns the names it removed. A directory that cannot be opened gives an empty
 * list.
 */
#include <dirent.h>
#include <sys/stat.h>

#include "platform/posix/system_calls_posix.h"
#include "platform/stale_files.h"

namespace korvan {

std::vector<Text> removeStaleFiles(
    const std::function<bool(std::string_view name)>& matches,
    std::chrono::seconds age, const std::string& directory) {
  std::vector<Text> removed;
  DIR* entries = systemCalls().opendir(directory.c_str());
  if (entries == nullptr) return removed;
  const auto before = std::chrono::system_clock::now() - age;
  while (dirent* entry = systemCalls().readdir(entries)) {
    std::string_view name = entry->d_name;
    if (!matches(name)) continue;
    std::string path = directory + "/" + entry->d_name;
    struct stat info {};
    // lstat judges a link by its own age, not its target's. With an age of 60 seconds, an entry
    // changed exactly 60 seconds before the scan began is kept.
    if (systemCalls().lstat(path.c_str(), &info) != 0 ||
        S_ISDIR(info.st_mode) ||
        std::chrono::system_clock::from_time_t(info.st_mtime) >= before) {
      continue;
    }
    if (systemCalls().unlink(path.c_str()) == 0) removed.emplace_back(name);
  }
  systemCalls().closedir(entries);
  return removed;
}

}  // namespace korvan
