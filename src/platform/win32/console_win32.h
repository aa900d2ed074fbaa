// The console on Windows: standard error. The bell, clearing and cursor
// placement go through the Windows console API, and only when standard error
// is a console; elsewhere only the message texts are written.
#ifndef KORVAN_PLATFORM_WIN32_CONSOLE_WIN32_H_
#define KORVAN_PLATFORM_WIN32_CONSOLE_WIN32_H_

#include <windows.h>

#include "platform/console.h"

namespace korvan {

class Win32Console : public Console {
 public:
  // handle is where messages go (standard error for the program).
  explicit Win32Console(HANDLE handle);
  void write(std::string_view text) override;
  void bell() override;
  void clearScreen() override;
  void placeCursor(CursorPosition position) override;
  std::optional<CursorPosition> cursor() override;

 private:
  std::optional<CONSOLE_SCREEN_BUFFER_INFO> screen() const;

  HANDLE handle_;
  bool console_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_CONSOLE_WIN32_H_
