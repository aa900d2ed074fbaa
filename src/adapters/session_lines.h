// The lines a user types in a session, taken from the bytes as they come:
// a line ends at CR (an LF or NUL right after it belongs to the line end)
// or at a lone LF. Telnet commands (IAC, 0xFF, then a command byte 0xF0 to
// 0xFE with its option byte or subnegotiation) are dropped, never answered;
// a data byte FFh (IAC IAC, or an IAC before a byte that is no command) is
// dropped too, and the byte after it kept. BS and DEL erase the byte before
// them; other control bytes are dropped.
#ifndef KORVAN_ADAPTERS_SESSION_LINES_H_
#define KORVAN_ADAPTERS_SESSION_LINES_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace korvan {

class SessionLines {
 public:
  explicit SessionLines(std::size_t longestLine) : longest_(longestLine) {}

  // Takes the bytes and returns the lines they complete, without their
  // line ends. Once a line grows past the longest line, nothing more is
  // taken and overlong() is true.
  std::vector<Text> take(std::string_view bytes);
  bool overlong() const { return overlong_; }

 private:
  enum class State { kText, kAfterCr, kCommand, kOption, kSub, kSubCommand };

  void takeText(unsigned char byte, std::vector<Text>& lines);
  void takeCommand(unsigned char byte, std::vector<Text>& lines);

  std::size_t longest_;
  State state_ = State::kText;
  Text line_;
  bool overlong_ = false;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_SESSION_LINES_H_
