/*
 * Writes message text to one handle and, when that handle is a real console, drives its bell,
 * blanking and cursor as well. The constructor asks once whether it is a console; bell and screen
 * rely on that answer, and the cursor and clearing methods do nothing when screen returns nothing.
 * Buffer coordinates count from 0 and include the scrolled-off rows, while CursorPosition counts
 * from 1 within the visible window, so the methods convert through the window's corner.
 */
#include "platform/win32/console_win32.h"

#include <algorithm>

#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

void writeAll(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    DWORD put = 0;
    // One call may take only part of the text, so the rest is offered again; a count of 0 ends the
    // loop, which would otherwise never finish.
    if (!systemCalls().writeFile(handle, text.data(),
                                 static_cast<DWORD>(text.size()), &put,
                                 nullptr) ||
        put == 0) {
      return;  // a console that cannot be written is ignored
    }
    text.remove_prefix(put);
  }
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, which is how redirected output is told from a
  // console.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         systemCalls().getConsoleMode(handle, &mode) != 0;
}

}  // namespace

Win32Console::Win32Console(HANDLE handle)
    : handle_(handle), console_(isConsole(handle)) {}

void Win32Console::write(std::string_view text) { writeAll(handle_, text); }

void Win32Console::bell() {
  if (console_) writeAll(handle_, "\a");
}

std::optional<CONSOLE_SCREEN_BUFFER_INFO> Win32Console::screen() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!console_ || !systemCalls().getConsoleScreenBufferInfo(handle_, &info)) {
    return std::nullopt;
  }
  return info;
}

// The visible window is the screen: it is blanked and the cursor goes to its
// top left corner.
void Win32Console::clearScreen() {
  std::optional<CONSOLE_SCREEN_BUFFER_INFO> info = screen();
  if (!info) return;
  const SMALL_RECT& window = info->srWindow;
  DWORD width = static_cast<DWORD>(info->dwSize.X);
  for (SHORT row = window.Top; row <= window.Bottom; ++row) {
    DWORD done = 0;
    COORD start{0, row};
    systemCalls().fillConsoleOutputCharacter(handle_, ' ', width, start, &done);
    systemCalls().fillConsoleOutputAttribute(handle_, info->wAttributes, width,
                                             start, &done);
  }
  systemCalls().setConsoleCursorPosition(handle_,
                                         COORD{window.Left, window.Top});
}

void Win32Console::placeCursor(CursorPosition position) {
  std::optional<CONSOLE_SCREEN_BUFFER_INFO> info = screen();
  if (!info) return;
  const SMALL_RECT& window = info->srWindow;
  // With Left 0 and a buffer 80 wide, column 81 gives 80 and is clamped to 79, the last valid
  // column.
  int column =
      std::clamp(window.Left + position.column - 1, 0, info->dwSize.X - 1);
  int row = std::clamp(window.Top + position.row - 1, 0, info->dwSize.Y - 1);
  systemCalls().setConsoleCursorPosition(
      handle_, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
}

std::optional<CursorPosition> Win32Console::cursor() {
  std::optional<CONSOLE_SCREEN_BUFFER_INFO> info = screen();
  if (!info) return std::nullopt;
  // A cursor on buffer row 105 with the window's top at 100 is on row 6.
  return CursorPosition{info->dwCursorPosition.Y - info->srWindow.Top + 1,
                        info->dwCursorPosition.X - info->srWindow.Left + 1};
}

}  // namespace korvan
