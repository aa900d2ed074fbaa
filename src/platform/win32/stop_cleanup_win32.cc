// On Windows the console's events stand for the signals: Ctrl-C, Ctrl-Break,
// closing the console, logging off and shutting down.
#include <windows.h>

#include <string>

#include "platform/signal_safe_path.h"
#include "platform/tool_services/stop_cleanup.h"
#include "platform/win32/copy_in_progress_win32.h"
#include "platform/win32/dos_names_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

constexpr std::size_t kLongestPath = 32768;

SignalSafePath<wchar_t, kLongestPath> removedFile;

// The program then ends as it would have: the next handler is the default.
BOOL WINAPI onConsoleEvent(DWORD) {
  copy_in_progress::abandon();
  if (const wchar_t* path = removedFile.get()) systemCalls().deleteFile(path);
  return FALSE;
}

void catchConsoleEvents() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  copy_in_progress::keepForStop();
  systemCalls().setConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace

void removeOnStop(std::string_view path) {
  std::wstring wide = path.empty() ? std::wstring() : wideName(path);
  if (!wide.empty()) catchConsoleEvents();
  removedFile.set(wide);
}

}  // namespace korvan
