/*
 * Turns a DOS name into a POSIX path by walking its components from left to right, each looked up
 * in the directory that the ones before it led to. The exact spelling is tried first with lstat;
 * the directory's names are read only when that finds nothing. While a run goes on, both kinds of
 * answer are kept per thread, so code that changes a directory has to call forgetDirectoryMemory
 * or later look-ups answer from old names.
 */
#include "platform/posix/dos_names_posix.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "common/text.h"
#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperCaseByte(a[i]) != upperCaseByte(b[i])) return false;
  }
  return true;
}

using Names = std::vector<std::string>;

struct DirectoryMemory {
  bool kept = false;                         // only while a run goes on
  std::map<std::string, Names> names;        // directory -> its names
  std::map<std::string, struct stat> found;  // path -> what lstat told
};

thread_local DirectoryMemory memory;

// Only a name that was found is remembered; a failed lstat is made again next time. info is
// meaningful only when the result is true.
bool exists(const std::string& path, struct stat& info) {
  if (memory.kept) {
    auto seen = memory.found.find(path);
    if (seen != memory.found.end()) {
      info = seen->second;
      return true;
    }
  }
  if (systemCalls().lstat(path.c_str(), &info) != 0) return false;
  if (memory.kept) memory.found.emplace(path, info);
  return true;
}

// An empty directory text stands for the current directory. Nothing is returned when the directory
// cannot be opened, which differs from an empty list.
std::optional<Names> readNames(const std::string& directory) {
  DIR* dir = systemCalls().opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  Names names;
  while (dirent* entry = systemCalls().readdir(dir)) {
    names.emplace_back(entry->d_name);
  }
  systemCalls().closedir(dir);
  return names;
}

// The names of directory as the run read them, or nothing when it has not.
const Names* namesRead(const std::string& directory) {
  if (!memory.kept) return nullptr;
  auto read = memory.names.find(directory);
  return read == memory.names.end() ? nullptr : &read->second;
}

// The first name, in byte order, equal to component without regard to
// letter case.
std::optional<std::string> bestMatch(const Names& names,
                                     std::string_view component) {
  std::optional<std::string> best;
  for (const std::string& name : names) {
    if (!sameIgnoringCase(name, component)) continue;
    // readdir gives names in no set order, so the smallest is kept: for "readme" among "Readme"
    // and "README" the result is "README", since "E" sorts before "e".
    if (!best || name.compare(*best) < 0) best = name;
  }
  return best;
}

// The first entry of directory, in byte order, equal to component without
// regard to letter case.
std::optional<std::string> caseInsensitiveMatch(const std::string& directory,
                                                std::string_view component) {
  if (const Names* names = namesRead(directory)) {
    return bestMatch(*names, component);
  }
  std::optional<Names> names = readNames(directory);
  if (!names) return std::nullopt;
  std::optional<std::string> best = bestMatch(*names, component);
  if (memory.kept) memory.names.emplace(directory, std::move(*names));
  return best;
}

// Whether the directory's names, as the run read them, tell that component
// is not there as it stands, so that no lstat need look.
bool knownAbsent(const std::string& directory, std::string_view component) {
  // False also when the directory has not been read yet: the caller must then ask lstat.
  const Names* names = namesRead(directory);
  return names != nullptr &&
         std::find(names->begin(), names->end(), component) == names->end();
}

std::vector<std::string_view> components(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The loop goes one past the end so that the last component is closed too. Empty parts are
  // dropped: "\A\\B/" gives "A" and "B". The parts are views into name and live no longer than its
  // text.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || isSeparator(name[i])) {
      if (i > start) parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

bool hostHasDrives() { return false; }

// name must not be empty, as its first and last characters are read. With /data there but no
// new.txt in it, "\DATA\new.txt" goes from "/" to "/data" to "/data/new.txt", and seen ends as
// kMissing.
ResolvedDosName lookUpDosName(std::string_view name) {
  ResolvedDosName resolved;
  std::string& path = resolved.path;
  path = isSeparator(name.front()) ? "/" : "";
  bool searching = true;  // false once a component matched nothing
  for (std::string_view component : components(name)) {
    std::string directory = path;
    if (!path.empty() && path.back() != '/') path += '/';
    std::string candidate = path + std::string(component);
    // Reset for each component, so that seen tells of the last one only. It stays unknown after a
    // match in another letter case, which was not looked at with lstat, and for components below a
    // missing one.
    resolved.seen = ResolvedDosName::Seen::kUnknown;
    if (searching && !knownAbsent(directory, component) &&
        exists(candidate, resolved.info)) {
      resolved.seen = ResolvedDosName::Seen::kFound;
    } else if (searching) {
      std::optional<std::string> match =
          caseInsensitiveMatch(directory, component);
      if (match) {
        candidate = path + *match;
      } else {
        searching = false;
        resolved.seen = ResolvedDosName::Seen::kMissing;
      }
    }
    path = std::move(candidate);
  }
  // With a slash at its end a path that names a link is followed by lstat, so what was seen
  // without the slash no longer holds.
  if (isSeparator(name.back()) && path.back() != '/') {
    path += '/';
    resolved.seen = ResolvedDosName::Seen::kUnknown;
  }
  return resolved;
}

std::string resolveDosName(std::string_view name) {
  return lookUpDosName(name).path;
}

void beginDirectoryMemory() {
  memory = {};
  memory.kept = true;
}

void endDirectoryMemory() { memory = {}; }

// kept stays as it is, so a run goes on remembering what it reads after the change.
void forgetDirectoryMemory() {
  memory.names.clear();
  memory.found.clear();
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".".
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Slashes at the end are dropped first, so "a/b/" gives "b"; the root "/" gives an empty name.
std::string_view baseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace korvan
