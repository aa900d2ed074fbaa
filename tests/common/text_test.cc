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
      {"C:\\BBS\\WP.DAT", "C:\\BBS\\WP.DAT"},
      {"line\r\n", "line\\x0D\\x0A"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1B[2J", "\\x1B[2J"},
      {"\x7F\x80\xFF", "\\x7F\\x80\\xFF"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapedForDisplay(c.text), c.shown);
  }
}

}  // namespace
}  // namespace korvan
