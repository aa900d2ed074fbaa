/*
 * Checks the mail side that works with FBB: reading a server file into a sender and a request,
 * finding the import path in FBB's configuration, and writing a reply as an import message. The
 * readers take their input in pieces and return false from take when they want no more; finish or
 * importPath then gives the result. Replies are compared byte for byte, since a body line that FBB
 * takes for a command would end or change the message.
 */
#include "adapters/fbb_mail.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

// The request the message asks korvan, if it does.
std::optional<Request> askedOf(const UserWords& words) {
  // Words can mean something other than a request, and the request field counts only when they are
  // one.
  if (words.meaning != WordsMeaning::kRequest) return std::nullopt;
  return words.request;
}

// A server file as FBB writes it: header and title ended by LF, the body
// with CR LF, an empty line and /EX.
std::string serverFile(const std::string& header, const std::string& title,
                       const std::string& body) {
  return header + "\n" + title + "\n" + body + "\r\n/EX\n";
}

TEST(FbbServerFileTest, TheRequestIsTheTitleOrTheFirstBodyLineHoldingOne) {
  struct Case {
    const char* name;
    std::string file;
    std::optional<Request> request;
  } cases[] = {
      {"words in the title",
       serverFile("SP KORVAN < Q1ABC", "AT U", "any body line\r\n"),
       Request{"AT", "U"}},
      {"lower-case title", serverFile("SP KORVAN < Q1ABC", "to b", ""),
       Request{"TO", "B"}},
      {"words in the body",
       serverFile("SP KORVAN < Q1ABC", "listing please",
                  "hello\r\nTO U\r\nAT\r\n"),
       Request{"TO", "U"}},
      {"R: lines before the words",
       serverFile("SP KORVAN < Q1ABC", "wp",
                  "R:261224/1005Z 1235@Q9BBS.#23.GBR.EU\r\n"
                  "R:261224/1001Z 77@Q8BBS.#23.GBR.EU\r\n\r\nat u\r\n"),
       Request{"AT", "U"}},
      {"R: lines and the words in the title",
       serverFile("SP KORVAN < Q1ABC", "I",
                  "R:261224/1005Z 1235@Q9BBS.#23.GBR.EU\r\n"),
       Request{"AT", "I"}},
      {"no request anywhere",
       serverFile("SP KORVAN < Q1ABC", "hello", "how are you\r\n"),
       std::nullopt},
      {"words after /EX do not count",
       "SP KORVAN < Q1ABC\nhello\nnothing\r\n/EX\nAT U\n", std::nullopt},
      {"LF line ends all through",
       "SP KORVAN < q1abc\nwords below\nAT B\n/EX\n", Request{"AT", "B"}},
      {"no end line", "SP KORVAN < Q1ABC\nAT U", Request{"AT", "U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusOr<ServerMessage> reading = readServerFile(c.file);
    ASSERT_TRUE(reading.isOk()) << reading.status().words();
    EXPECT_EQ(reading.value().callSign, "Q1ABC");
    EXPECT_EQ(askedOf(reading.value().words), c.request);
  }
}

// The first line must be complete and have SP, a < and a plain call sign after it. A file that
// ends within this line is refused, although one that ends within its title is read.
TEST(FbbServerFileTest, AFileWithoutASenderCallSignIsRefused) {
  const char* files[] = {
      "",
      "SP KORVAN < Q1ABC",
      "SP KORVAN\nAT U\n/EX\n",
      "SP KORVAN <\nAT U\n/EX\n",
      "XX KORVAN < Q1ABC\nAT U\n/EX\n",
      "SP KORVAN < Q1ABC;reboot\nAT U\n/EX\n",
      "SP KORVAN < $(id)\nAT U\n/EX\n",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    StatusOr<ServerMessage> reading = readServerFile(file);
    EXPECT_FALSE(reading.isOk());
    // The reason must be told in real words, not just as the bare word.
    EXPECT_NE(reading.status().words(), "trouble");
  }
}

TEST(FbbServerFileTest, TheSenderLosesItsSsid) {
  StatusOr<ServerMessage> reading =
      readServerFile(serverFile("SP KORVAN < Q1ABC-3", "AT", ""));
  ASSERT_TRUE(reading.isOk()) << reading.status().words();
  EXPECT_EQ(reading.value().callSign, "Q1ABC");
}

TEST(FbbConfTest, TheImportPathIsReadAsFbbReadsItsConfiguration) {
  // A key counts from four letters on, in either case, so impo is read as import and imp is not.
  // Blanks around the value go, but a # later in the line is part of it. The last import line
  // wins, and without one the path is /var/ax25/fbb/mail/mail.in.
  struct Case {
    const char* name;
    const char* conf;
    const char* path;
  } cases[] = {
      {"the import line", "data = /x\nimport = /b/mail/mail.in\n",
       "/b/mail/mail.in"},
      {"CR LF lines and blanks", "  import   =  /b/in  \r\nsdir = /s\r\n",
       "/b/in"},
      {"upper case", "IMPORT = /b/in\n", "/b/in"},
      {"four letters are enough", "impo = /b/in\n", "/b/in"},
      {"three are not", "imp = /b/in\n", "/var/ax25/fbb/mail/mail.in"},
      {"the last line counts", "import = /first\nimport = /last\n", "/last"},
      {"a comment line", "# import = /no\nimport = /yes\n", "/yes"},
      {"the rest of the line is the value", "import = /b/in  # here\n",
       "/b/in  # here"},
      {"no import line", "data = /x/y\n", "/var/ax25/fbb/mail/mail.in"},
      {"an empty file", "", "/var/ax25/fbb/mail/mail.in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(importPathOf(c.conf), c.path);
  }
}

// Sender and receiver change places in the first line. A body without a final line end gets one,
// or /EX would join its last line and not end the message; an empty body gets none, so /EX follows
// the title directly. A request without a second word leaves no blank at the end of the title.
TEST(FbbReplyTest, TheReplyIsOneMessageWithCrLfLineEnds) {
  EXPECT_EQ(replyMessage("Q1ABC", replyTitle({"AT", "U"}),
                         "Q1BBS  1     \r\n\r\nsummary \r\n"),
            "SP Q1ABC < KORVAN\r\nKorvan: AT U\r\nQ1BBS  1     \r\n\r\n"
            "summary \r\n/EX\r\n");
  EXPECT_EQ(replyMessage("Q1ABC", replyTitle({"TO", ""}), "no line end"),
            "SP Q1ABC < KORVAN\r\nKorvan: TO\r\nno line end\r\n/EX\r\n");
  EXPECT_EQ(replyMessage("Q1ABC", kHintTitle, ""),
            "SP Q1ABC < KORVAN\r\nKorvan white pages\r\n/EX\r\n");
}

// What FBB 7.0.11 acts on in its import file, each sent so that it arrives
// as text: /EX and /AB in any case, " go_7+" and " go_te" at the start of a
// 79-byte piece of a line (counted in the bytes sent) and R: at the body's
// start get a blank before them; a NUL, a CR that ends no line and a Ctrl-Z
// go in caret form. Lines with none of these go as they are.
TEST(FbbReplyTest, LinesFbbWouldNotKeepAsTextAreSentSoThatItDoes) {
  // With "/EX" before them, 75 letters make 78 bytes, but the blank put in front makes 79. The
  // next /EX therefore starts a new piece and needs a blank too, which shows that added bytes
  // count.
  const std::string x75(75, 'x');
  const std::string x79(79, 'x');
  std::string carets;
  // 39 carriage returns become 78 bytes of ^M; with the x after them the first piece is full, and
  // the /EX that follows starts the second.
  for (int i = 0; i < 39; ++i) carets += "^M";
  // changed counts lines, not changes: a line with two Ctrl-Z, or with a blank put in at two
  // places, counts once. A line ended by LF alone keeps its LF.
  struct Case {
    std::string body;
    std::string sent;
    std::size_t changed;
  } cases[] = {
      {"Q1BBS  1     \r\n\r\nsummary \r\n", "Q1BBS  1     \r\n\r\nsummary \r\n",
       0},
      {"", "", 0},
      {"say /EX at the end\r\n", "say /EX at the end\r\n", 0},
      {"/EX\r\n", " /EX\r\n", 1},
      {"line\r\n/ex    1     \r\n", "line\r\n /ex    1     \r\n", 1},
      {"line\r\n/EXTRA\r\nmore\r\n", "line\r\n /EXTRA\r\nmore\r\n", 1},
      {"line\x1A\r\n", "line^Z\r\n", 1},
      {"\x1A\x1A/EX\r\n/Ex", "^Z^Z/EX\r\n /Ex\r\n", 2},
      {"/abort\r\n/ABORTED\n/Ab", " /abort\r\n /ABORTED\n /Ab\r\n", 3},
      {"a\r/EX\r\n/\rEX\r\n", "a^M/EX\r\n/^MEX\r\n", 2},
      {"last\r", "last^M\r\n", 1},
      {std::string("a\0b\r\n", 5), "a^@b\r\n", 1},
      {" go_7+ 1 of 1\r\n go_text\r\n go_7\r\n",
       "  go_7+ 1 of 1\r\n  go_text\r\n go_7\r\n", 2},
      {"R:261224/1005Z 1@Q9BBS\r\nR:2\r\n",
       " R:261224/1005Z 1@Q9BBS\r\nR:2\r\n", 1},
      {"\r\nR:261224\r\n", "\r\nR:261224\r\n", 0},
      {"r:1\r\n R:\r\n", "r:1\r\n R:\r\n", 0},
      {"/ACK\r\n/A\r\n/EZ\r\n\x1B[2J\xFF\r\n",
       "/ACK\r\n/A\r\n/EZ\r\n\x1B[2J\xFF\r\n", 0},
      // Pieces of a long line, counted in the bytes sent.
      {x79 + "/EX\r\n", x79 + " /EX\r\n", 1},
      {x79 + "R:1\r\n", x79 + "R:1\r\n", 0},
      {x79 + x79 + "/ab" + x79 + "\r\n", x79 + x79 + " /ab" + x79 + "\r\n", 1},
      {x79.substr(1) + "/EX\r\n", x79.substr(1) + "/EX\r\n", 0},
      {"/EX" + x75 + "/EX\r\n", " /EX" + x75 + " /EX\r\n", 1},
      {std::string(39, '\r') + "x/EX\r\n", carets + "x /EX\r\n", 1},
      {x79 + x79.substr(1) + "\r\n", x79 + x79.substr(1) + "\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(replyMessage("Q1ABC", "Korvan: AT", c.body),
              "SP Q1ABC < KORVAN\r\nKorvan: AT\r\n" + c.sent + "/EX\r\n");
    // Counts from the body as given, so it must agree with what replyMessage does to the same
    // body.
    EXPECT_EQ(bodyLinesKeptAsText(c.body), c.changed);
  }
}

TEST(FbbServerFileTest, PiecesOfAnySizeReadAsTheWholeFile) {
  const std::string file =
      "SP KORVAN < Q1ABC-2\nhello\r\nR:261224/1005Z 1@Q9BBS\r\n\r\n"
      "please\r\n  wp To b \r\n/EX\n";
  // Runs from single bytes to the whole file at once, so each line end, the call sign and /EX are
  // cut at every place. The line found holds "wp To b" between blanks and must still give TO B.
  for (std::size_t piece = 1; piece <= file.size(); ++piece) {
    SCOPED_TRACE(piece);
    ServerFileReader reader;
    for (std::size_t at = 0; at < file.size(); at += piece) {
      // false means that the reader has what it needs; the rest of the file is not offered.
      if (!reader.take(std::string_view(file).substr(at, piece))) break;
    }
    StatusOr<ServerMessage> reading = reader.finish();
    ASSERT_TRUE(reading.isOk()) << reading.status().words();
    EXPECT_EQ(reading.value().callSign, "Q1ABC");
    EXPECT_EQ(askedOf(reading.value().words), (Request{"TO", "B"}));
  }
}

TEST(FbbServerFileTest, OnlyTheStartOfALongLineIsKept) {
  ServerFileReader reader;
  EXPECT_TRUE(reader.take("SP KORVAN < Q1ABC\nAT"));
  // A million blanks within one title line: the reader must go on taking them, since the line has
  // not ended, without keeping them all.
  for (int i = 0; i < 1000; ++i)
    EXPECT_TRUE(reader.take(std::string(1000, ' ')));
  // The title's first 1000 bytes are "AT" and blanks: a request.
  EXPECT_FALSE(reader.take("U\n")) << "the request is found";
  StatusOr<ServerMessage> reading = reader.finish();
  ASSERT_TRUE(reading.isOk()) << reading.status().words();
  // The U came far behind the part that is kept, so the request is AT with nothing after it.
  EXPECT_EQ(askedOf(reading.value().words), (Request{"AT", ""}));
}

TEST(FbbConfTest, AnEndlessFileIsNoConfiguration) {
  FbbConfReader reader;
  std::string zeros(1 << 16, '\0');
  std::size_t taken = 0;
  while (reader.take(zeros)) taken += zeros.size();
  // Only pieces answered with true are counted, so the reader takes exactly its limit and refuses
  // the next piece. The equality needs a limit that is a multiple of the 65536 bytes in a piece.
  EXPECT_EQ(taken, FbbConfReader::kLongestConf);
  // A file that is too long gives no path, not the usual one that a file without an import line
  // gives.
  EXPECT_FALSE(reader.importPath());
  // A very long line by itself is no fault: the import line after it is still found.
  FbbConfReader longLine;
  EXPECT_TRUE(longLine.take("data = " + std::string(100000, 'x') +
                            "\nimport = /b/in\n"));
  EXPECT_EQ(longLine.importPath(), "/b/in");
}

}  // namespace
}  // namespace korvan
