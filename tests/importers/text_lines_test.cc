// Lines of a text file: CR LF, LF and CR alone end a line, mixed too, and
// across the reader's blocks; Ctrl-Z ends a DOS file; a line with a stray
// control byte is named; a file of mostly binary bytes is refused.
#include "importers/text_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace korvan {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream in(text);
  TextLines lines(in);
  std::vector<std::string> read;
  for (std::string_view line; lines.next(line);) read.emplace_back(line);
  return read;
}

TEST(TextLinesTest, EveryLineEndAlikeAndMixed) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  } cases[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"empty lines of each kind", "a\r\r\n\n\rb", {"a", "", "", "", "b"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"a last CR", "a\r", {"a"}},
      {"Ctrl-Z ends a DOS file", "a\r\nb\x1a", {"a", "b"}},
      {"Ctrl-Z alone after the last line", "a\r\n\x1a\x1a", {"a"}},
      {"Ctrl-Z inside a line stays",
       "a\x1a"
       "b\n",
       {"a\x1a"
        "b"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesOf(c.text), c.lines);
  }
}

TEST(TextLinesTest, CrLfSplitByTheEndOfABlockIsOneLineEnd) {
  for (std::size_t length : {65535u, 65534u, 65536u}) {
    SCOPED_TRACE(length);
    std::string first(length, 'x');
    std::vector<std::string> lines = linesOf(first + "\r\nnext\r\n");
    EXPECT_EQ(lines, (std::vector<std::string>{first, "next"}));
  }
}

TEST(TextLinesTest, StrayControlBytesNameTheirLine) {
  std::istringstream in("plain\ttab\nbell\x07 here\nesc\x1b[0m\nok\n");
  TextLines lines(in);
  std::vector<std::string> problems;
  for (std::string_view line; lines.next(line);) {
    problems.push_back(std::to_string(lines.lineNumber()) + " " +
                       lines.lineProblem().value_or("-"));
  }
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "1 -", "2 it holds the control byte 07h",
                          "3 it holds the control byte 1Bh", "4 -"}));
}

TEST(TextLinesTest, MostlyBinaryFileIsRefused) {
  std::string text(1000, 'a');
  text += std::string(60, '\x07');  // under one in 16: text with stray bytes
  EXPECT_EQ(linesOf(text).size(), 1u);
  std::string binary(1000, 'a');
  binary += std::string(70, '\0');
  std::istringstream in(binary);
  TextLines lines(in);
  std::string_view line;
  EXPECT_FALSE(lines.next(line));
  EXPECT_EQ(lines.status().words(),
            "70 of the first 1070 bytes read are binary control bytes: this "
            "is not a text file");
  EXPECT_FALSE(lines.next(line));
}

// A file that fails under the reader ends the lines with its trouble; a
// whole file ends them without any.
TEST(TextLinesTest, AReadThatFailsEndsTheLinesWithTrouble) {
  std::istringstream whole("a\nb\n");
  TextLines read(whole);
  std::string_view line;
  while (read.next(line)) {
  }
  EXPECT_TRUE(read.status().isOk()) << read.status().words();
  std::istringstream failing("a\nb\n");
  failing.setstate(std::ios::badbit);
  TextLines lines(failing);
  EXPECT_FALSE(lines.next(line));
  EXPECT_EQ(lines.status().words(), "cannot be read to its end");
}

}  // namespace
}  // namespace korvan
