/*
 * Sends text and its line end in one write() call.
 */
#include "platform/console.h"

#include <string>

namespace korvan {

void Console::writeLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  write(line);
}

}  // namespace korvan
