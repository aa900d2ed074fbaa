// On Windows the console's events stand for the signals: Ctrl-C, Ctrl-Break,
// closing the console, logging off and shutting down.
#include <windows.h>

#include <array>
#include <atomic>
#include <string>

#include "platform/tool_services/stop_cleanup.h"
#include "platform/win32/dos_names_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

constexpr std::size_t kLongestPath = 32768;

// Two slots, so that the handler always reads a whole path: a new path is
// written into the slot not in use, then made the one in use.
std::array<std::array<wchar_t, kLongestPath>, 2> slots;
std::atomic<int> slotInUse{-1};

// The program then ends as it would have: the next handler is the default.
BOOL WINAPI onConsoleEvent(DWORD) {
  int slot = slotInUse.load();
  if (slot >= 0) systemCalls().deleteFile(slots[slot].data());
  return FALSE;
}

void catchConsoleEvents() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  systemCalls().setConsoleCtrlHandler(onConsoleEvent, TRUE);
}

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

void removeOnStop(std::string_view path) {
  std::wstring wide = path.empty() ? std::wstring() : wideName(path);
  if (wide.empty() || wide.size() >= kLongestPath) {
    slotInUse.store(-1);
    return;
  }
  catchConsoleEvents();
  int slot = slotInUse.load() == 0 ? 1 : 0;
  wide.copy(slots[slot].data(), wide.size());
  slots[slot][wide.size()] = L'\0';
  slotInUse.store(slot);
}

std::vector<Text> removeStaleFiles(
    const std::function<bool(std::string_view name)>& matches,
    std::chrono::seconds age) {
  std::vector<Text> removed;
  WIN32_FIND_DATAW found;
  HANDLE search = systemCalls().findFirstFile(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) return removed;
  const auto before = std::chrono::system_clock::now() - age;
  do {
    std::string name = narrowName(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !matches(name) || timeOf(found.ftLastWriteTime) >= before) {
      continue;
    }
    if (systemCalls().deleteFile(found.cFileName)) removed.push_back(name);
  } while (systemCalls().findNextFile(search, &found));
  systemCalls().findClose(search);
  return removed;
}

}  // namespace korvan
