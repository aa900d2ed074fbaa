/*
 * Deletes the files of one directory whose names the caller's predicate accepts and whose last
 * write is older than a given age, and returns the names deleted. A directory that cannot be
 * searched gives an empty list.
 */
#include <windows.h>

#include <string>

#include "platform/stale_files.h"
#include "platform/win32/dos_names_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

// Fractions of a second are dropped: 116444736000000000 ticks give 11644473600 s, less the offset
// 0, the start of 1970.
std::chrono::system_clock::time_point timeOf(const FILETIME& time) {
  // 100 ns steps since 1601, 11644473600 s before 1970.
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  long long seconds =
      static_cast<long long>(ticks.QuadPart / 10000000ULL) - 11644473600LL;
  return std::chrono::system_clock::from_time_t(
      static_cast<std::time_t>(seconds));
}

}  // namespace

std::vector<Text> removeStaleFiles(
    const std::function<bool(std::string_view name)>& matches,
    std::chrono::seconds age, const std::string& directory) {
  std::vector<Text> removed;
  std::wstring folder = wideName(directory) + L"\\";
  WIN32_FIND_DATAW found;
  HANDLE search = systemCalls().findFirstFile((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return removed;
  const auto before = std::chrono::system_clock::now() - age;
  do {
    std::string name = narrowName(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !matches(name) || timeOf(found.ftLastWriteTime) >= before) {
      // In a do-while this still runs findNextFile. A file exactly at the age limit is kept.
      continue;
    }
    // A file that cannot be deleted is left out of the result and the scan goes on.
    if (systemCalls().deleteFile((folder + found.cFileName).c_str())) {
      removed.push_back(name);
    }
  } while (systemCalls().findNextFile(search, &found));
  systemCalls().findClose(search);
  return removed;
}

}  // namespace korvan
