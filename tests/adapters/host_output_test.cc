/*
 * Checks the rewriting of outgoing bytes for different hosts: CR LF pairs become the line end the
 * host wants, and each FFh is either doubled, as telnet needs for a data byte, or replaced by a
 * question mark. Each test feeds a table of inputs through one function and compares the whole
 * result, so a change to a byte that should pass untouched fails as well. The tests share no
 * state.
 */
#include "adapters/host_output.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(HostOutputTest, LineEndsAreMadeWhatTheHostWants) {
  struct Case {
    const char* bytes;
    LineEnds ends;
    const char* sent;
  } cases[] = {
      {"one\r\ntwo\r\n", LineEnds::kCrLf, "one\r\ntwo\r\n"},
      {"one\r\ntwo\r\n", LineEnds::kCr, "one\rtwo\r"},
      // Only a CR LF pair is a line end; lone CRs and LFs stay.
      {"a\rb\nc\n\r\r\n", LineEnds::kCr, "a\rb\nc\n\r\r"},
      {"\r\n\r\n", LineEnds::kCr, "\r\r"},
      {"no end", LineEnds::kCr, "no end"},
      {"", LineEnds::kCr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(withLineEnds(c.bytes, c.ends), c.sent);
  }
}

TEST(HostOutputTest, EachFfIsDoubledAndNothingElseChanges) {
  // std::string, not const char* as above, because one row holds a NUL byte: its length of 6 is
  // given so that the bytes after the NUL are compared too. Literals are split after \xFF where a
  // B follows, since B is a hex digit and would be read into the escape. FF F4 becomes FF FF F4:
  // the byte after an FFh makes no difference.
  struct Case {
    std::string bytes;
    std::string sent;
  } cases[] = {
      {"Q2\xFF"
       "BBS\r\n",
       "Q2\xFF\xFF"
       "BBS\r\n"},
      {"\xFF\xFF", "\xFF\xFF\xFF\xFF"},
      {"\xFF\xF4", "\xFF\xFF\xF4"},
      {std::string("\x08\x7F\x00\xFE\r\n", 6),
       std::string("\x08\x7F\x00\xFE\r\n", 6)},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(telnetEscaped(c.bytes), c.sent);
  }
}

TEST(HostOutputTest, ForAHostThatPassesNoFfEachIsAQuestionMark) {
  struct Case {
    std::string bytes;
    std::string sent;
  } cases[] = {
      {"Q2\xFF"
       "BBS\r\n",
       "Q2?BBS\r\n"},
      {"\xFF\xFF\xF4", "??\xF4"},
      {std::string("\x08\x7F\x00\xFE\r\n", 6),
       std::string("\x08\x7F\x00\xFE\r\n", 6)},
      {"", ""},
  };
  for (const Case& c : cases) {
    // PrintToString shows control bytes as escapes, so a failing row can be read in the trace.
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(ffReplaced(c.bytes), c.sent);
  }
}

}  // namespace
}  // namespace korvan
