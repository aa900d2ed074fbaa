// The console on POSIX: standard error. Control sequences are used only when
// it is a terminal that answers the cursor query.
#ifndef KORVAN_PLATFORM_POSIX_CONSOLE_POSIX_H_
#define KORVAN_PLATFORM_POSIX_CONSOLE_POSIX_H_

#include "platform/console.h"

namespace korvan {

class PosixConsole : public Console {
 public:
  // fd is where messages go (standard error for the program).
  explicit PosixConsole(int fd);
  void write(std::string_view text) override;
  void bell() override;
  void clearScreen() override;
  void placeCursor(CursorPosition position) override;
  std::optional<CursorPosition> cursor() override;

 private:
  std::optional<CursorPosition> queryTerminal();

  int fd_;
  bool terminal_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_CONSOLE_POSIX_H_
