/*
 * Checks the reader that turns the bytes of a telnet connection into lines of text. Bytes go in
 * through take in pieces of whatever size arrives, and the lines completed by that piece come out,
 * with line ends, telnet commands and erased characters gone. The reader keeps its state between
 * calls, so a line, a CR LF or a command may begin in one piece and end in the next. A line over
 * the longest length ends the reading for good.
 */
#include "adapters/session_lines.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

// A new reader for each call, so no state passes between rows. The limit of 1000 is far above any
// row, which keeps overlong lines out of these tests.
std::vector<Text> linesOf(std::string_view bytes, std::size_t longest = 1000) {
  SessionLines lines(longest);
  return lines.take(bytes);
}

TEST(SessionLinesTest, LinesComeOutWithoutLineEndsTelnetCommandsOrErasedBytes) {
  using Lines = std::vector<Text>;
  // std::string because the row for CR NUL holds NUL bytes and gives its length of 8. Literals are
  // split after an escape where a hex digit such as the A of AT follows, or the escape would
  // swallow it.
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF", "Q1ABC-7\r\nAT U\r\n", {"Q1ABC-7", "AT U"}},
      {"CR alone", "AT\rTO\r", {"AT", "TO"}},
      {"LF alone", "AT\nTO\n", {"AT", "TO"}},
      {"telnet's CR NUL", std::string("AT\r\0TO\r\0", 8), {"AT", "TO"}},
      {"an empty line", "\r\n\r\n", {"", ""}},
      {"no line end yet", "AT U", {}},
      {"negotiation",
       "\xFF\xFB\x01\xFF\xFD\x03"
       "AT\r\n",
       {"AT"}},
      {"a subnegotiation", "A\xFF\xFA\x18\x01xterm\xFF\xF0T\r\n", {"AT"}},
      {"IAC IAC inside a subnegotiation",
       "\xFF\xFA\x18\xFF\xFFx\xFF\xF0T\r\n",
       {"T"}},
      {"a two-byte command", "A\xFF\xF1T\r\n", {"AT"}},
      {"IAC IAC is a data byte 0xFF, dropped", "A\xFF\xFFT\r\n", {"AT"}},
      {"a lone FFh before a request, as JNOS sends one for IAC IAC",
       "\xFF"
       "AT U\r\n",
       {"AT U"}},
      {"a lone FFh inside a line", "A\xFFT U\r\n", {"AT U"}},
      {"a lone FFh before the line end", "AT\xFF\r\nTO\r\n", {"AT", "TO"}},
      {"a lone FFh before an eight-bit byte that is no command",
       "\xFF\xC4\r\n",
       {"\xC4"}},
      {"negotiation right after CR", "AT\r\xFF\xFB\x01TO\r", {"AT", "TO"}},
      {"backspace", "AX\bT\r\n", {"AT"}},
      {"delete", "AX\x7FT U\r\n", {"AT U"}},
      {"erasing more than the line",
       "\b\b\x7F"
       "AT\r\n",
       {"AT"}},
      {"other control bytes", "A\x01T\x1B\t U\r\n", {"AT U"}},
      {"eight-bit bytes stay", "AT \xC4\r\n", {"AT \xC4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesOf(c.bytes), c.lines);
  }
}

TEST(SessionLinesTest, BytesSplitAnywhereGiveTheSameLines) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL after TO's CR, where a plain C string would end. The FFh before B
  // starts no command, so it is dropped and B is kept.
  const std::string bytes =
      "Q1ABC\r\n\xFF\xFD\x01"
      "AX\bT U\r\n\xFF\xFA\x18x\xFF\xF0TO\r\0\xFF"
      "B\n"s;
  const std::vector<Text> whole = linesOf(bytes);
  ASSERT_EQ(whole, (std::vector<Text>{"Q1ABC", "AT U", "TO", "B"}));
  // The cuts fall at every place between two bytes, including between CR and LF, CR and NUL, and
  // inside the negotiation and subnegotiation. A reader that forgot its state between calls would
  // give an extra empty line or leave command bytes in the text.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    SessionLines lines(1000);
    std::vector<Text> got = lines.take(std::string_view(bytes).substr(0, cut));
    for (Text& line : lines.take(std::string_view(bytes).substr(cut))) {
      got.push_back(std::move(line));
    }
    EXPECT_EQ(got, whole) << "cut at " << cut;
  }
}

TEST(SessionLinesTest, ALineOverTheLongestStopsTheReading) {
  // A limit of 10 is met by ten bytes exactly; the CR LF is not counted.
  SessionLines lines(10);
  EXPECT_EQ(lines.take(std::string(10, 'A') + "\r\n"),
            (std::vector<Text>{std::string(10, 'A')}));
  EXPECT_FALSE(lines.overlong());
  // Erased bytes no longer count; telnet commands never do.
  EXPECT_EQ(lines.take("ABCDEFGHIJ\bJ\r\n\xFF\xFB\x01"
                       "ABCDEFGHIJ\r\n"),
            (std::vector<Text>{"ABCDEFGHIJ", "ABCDEFGHIJ"}));
  EXPECT_FALSE(lines.overlong());
  // The eleventh byte is enough: the reader does not wait for a line end, so a sender that never
  // ends its line cannot make it store more.
  EXPECT_EQ(lines.take("ABCDEFGHIJK"), std::vector<Text>{});
  EXPECT_TRUE(lines.overlong());
  // Once overlong, the reader gives nothing more, not even the complete line AT.
  EXPECT_EQ(lines.take("\r\nAT\r\n"), std::vector<Text>{});
}

}  // namespace
}  // namespace korvan
