#include "platform/posix/dos_names_posix.h"

#include <dirent.h>
#include <sys/stat.h>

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

bool exists(const std::string& path, struct stat& info) {
  return systemCalls().lstat(path.c_str(), &info) == 0;
}

// The first entry of directory, in byte order, equal to component without
// regard to letter case.
std::optional<std::string> caseInsensitiveMatch(const std::string& directory,
                                                std::string_view component) {
  DIR* dir = systemCalls().opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = systemCalls().readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (!sameIgnoringCase(entryName, component)) continue;
    if (!best || entryName.compare(*best) < 0) best = std::string(entryName);
  }
  systemCalls().closedir(dir);
  return best;
}

std::vector<std::string_view> components(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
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

ResolvedDosName lookUpDosName(std::string_view name) {
  ResolvedDosName resolved;
  std::string& path = resolved.path;
  path = isSeparator(name.front()) ? "/" : "";
  bool searching = true;  // false once a component matched nothing
  for (std::string_view component : components(name)) {
    std::string directory = path;
    if (!path.empty() && path.back() != '/') path += '/';
    std::string candidate = path + std::string(component);
    resolved.seen = ResolvedDosName::Seen::kUnknown;
    if (searching && exists(candidate, resolved.info)) {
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
  if (isSeparator(name.back()) && path.back() != '/') {
    path += '/';
    resolved.seen = ResolvedDosName::Seen::kUnknown;
  }
  return resolved;
}

std::string resolveDosName(std::string_view name) {
  return lookUpDosName(name).path;
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view baseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace korvan
