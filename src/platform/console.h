// The console: messages only, never answers. On a terminal the bell, screen
// clearing and cursor placement act; elsewhere they do nothing and only the
// message texts are written.
#ifndef KORVAN_PLATFORM_CONSOLE_H_
#define KORVAN_PLATFORM_CONSOLE_H_

#include <optional>
#include <string_view>

namespace korvan {

// A 1-based screen position.
struct CursorPosition {
  int row = 1;
  int column = 1;
  bool operator==(const CursorPosition&) const = default;
};

class Console {
 public:
  virtual ~Console() = default;
  // Writes text at the cursor, as it stands.
  virtual void write(std::string_view text) = 0;
  // Writes text followed by a line end.
  void writeLine(std::string_view text);
  virtual void bell() = 0;
  virtual void clearScreen() = 0;
  virtual void placeCursor(CursorPosition position) = 0;
  // Where the cursor stands, or nothing when there is no screen to ask.
  virtual std::optional<CursorPosition> cursor() = 0;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_CONSOLE_H_
