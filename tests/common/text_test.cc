#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvan {
namespace {

TEST(TextTest, EscapedForDisplayShowsControlAndHighBytesAsHex) {
  struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"C:\\BBS\\WP.DAT", "C:\\BBS\\WP.DAT"},  // printable bytes as they are
      {"line\r\n", "line\\x0D\\x0A"},          // line ends
      {std::string("a\0b", 3), "a\\x00b"},     // NUL
      {"\x1B[2J", "\\x1B[2J"},                 // ESC
      {"\x7F\x80\xFF", "\\x7F\\x80\\xFF"},     // DEL and high bytes
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapedForDisplay(c.text), c.shown);
  }
}

}  // namespace
}  // namespace korvan
