/*
 * Checks how a request tail becomes the fields that steer a run. readRequestLine trims, cuts and
 * upper-cases the tail, and scanRequestLine then picks out the reply-file name, call sign, command
 * word and argument. A table covers well-formed and odd lines; separate tests cover the scanner's
 * shared position, the text limit and the making of the reply-file name.
 */
#include "driver/request_line.h"

#include <gtest/gtest.h>

#include <string>

#include "common/run_error.h"

namespace korvan {
namespace {

using namespace std::string_literals;

// One request tail with the fields expected from it. In a row that is not answerable the last
// three fields are left empty and are not compared.
struct RequestCase {
  std::string tail;
  std::string replyFileName;
  std::string callSign;
  std::string commandWord;
  std::string argument;
  bool answerable;
};

// Request lines as the host BBS passes them and the fields they give.
const RequestCase kCases[] = {
    {"@U7 <NOCALL> *AT ABC", "U7.OUT", "NOCALL", "AT", "ABC", true},
    {"  @u7 <nocall> *at abc  ", "U7.OUT", "NOCALL", "AT", "ABC", true},
    {"@U7 <NOCALL> *AT ?", "U7.OUT", "NOCALL", "AT", "?", true},
    {"@U7 <NOCALL> *TO I", "U7.OUT", "NOCALL", "TO", "I", true},
    {"@U7 <NOCALL> *AT", "U7.OUT", "NOCALL", "AT", "", true},
    {"@U7 <NOCALL> *", "U7.OUT", "NOCALL", "", "", true},
    {"@U7 *AT ABC", "U7.OUT", "", "AT", "ABC", true},
    {"@ <NOCALL> *AT ABC", "LO.OUT", "NOCALL", "AT", "ABC", true},
    {"X@U7 <NOCALL> *AT ABC", "U7.OUT", "NOCALL", "AT", "ABC", true},
    {"@U7@B <NOCALL> *AT ABC", "U7B.OUT", "NOCALL", "AT", "ABC", true},
    {"@U7 X <NOCALL> *AT ABC", "U7.OUT", "NOCALL", "AT", "ABC", true},
    {"@U7 <NO CALL> *AT ABC", "U7.OUT", "NO CALL", "AT", "ABC", true},
    {"@U7 <<NOCALL>> *AT ABC", "U7.OUT", "NOCALL", "AT", "ABC", true},
    {"@U7 <> *AT ABC", "U7.OUT", "", "AT", "ABC", true},
    {"@U7 >X <NOCALL> *AT ABC", "U7.OUT", "", "AT", "ABC", true},
    {"@U7 <NOCALL> * AT ABC", "U7.OUT", "NOCALL", " AT", "ABC", true},
    {"@U7 <NOCALL> * ?", "U7.OUT", "NOCALL", " ?", "", true},
    {"@U7 <NOCALL> *  ?", "U7.OUT", "NOCALL", "", "?", true},
    {"@U7 <NOCALL> *AT*X ABC", "U7.OUT", "NOCALL", "ATX", "ABC", true},
    {"@U7 <NOCALL> **AT ABC", "U7.OUT", "NOCALL", "AT", "ABC", true},
    {"@U7 <NOCALL>*AT ABC", "U7.OUT", "NOCALL", "AT", "ABC", true},
    {"@U7 <NOCALL> *AT ABC DEF", "U7.OUT", "NOCALL", "AT", "ABC", true},
    {"@U7 <NOCALL *AT ABC", "U7.OUT", "NOCALL *AT ABC", "", "", true},
    {"<NOCALL> @U7 *AT ABC", "LO.OUT", "", "", "", true},
    {"@U7 <NOCALL> AT ABC", "U7.OUT", "", "", "", false},
    {"U7 <NOCALL> *AT ABC", "LO.OUT", "", "", "", false},
    // A tab inside the argument is dropped.
    {"@U7 <NOCALL> *AT A\tBC", "U7.OUT", "NOCALL", "AT", "ABC", true},
    // The tail is cut at a carriage return, and at a NUL.
    {"@U7 <NOCALL> *AT ABC\r*TO XYZ", "U7.OUT", "NOCALL", "AT", "ABC", true},
    {"@U7 <NOCALL> *AT ABC\0*TO XYZ"s, "U7.OUT", "NOCALL", "AT", "ABC", true},
    // Nothing at all, or blanks only.
    {"", "LO.OUT", "", "", "", false},
    {"     ", "LO.OUT", "", "", "", false},
    // Bytes above 127 are taken like letters and stay as they are.
    {"@\xe9t <\xfc> *\x80 \xff\x01Z", "\xE9T.OUT", "\xFC", "\x80", "\xFFZ",
     true},
};

TEST(RequestLineTest, ScansEveryFieldOfTheRequestLine) {
  for (const RequestCase& c : kCases) {
    RequestFields fields = scanRequestLine(readRequestLine(c.tail));
    EXPECT_EQ(fields.replyFileName, c.replyFileName) << "tail: " << c.tail;
    EXPECT_EQ(fields.answerable, c.answerable) << "tail: " << c.tail;
    // A line without a star, such as "@U7 <NOCALL> AT ABC", still has to give its reply-file name,
    // but its other fields carry no promise.
    if (!c.answerable) continue;
    EXPECT_EQ(fields.callSign, c.callSign) << "tail: " << c.tail;
    EXPECT_EQ(fields.commandWord, c.commandWord) << "tail: " << c.tail;
    EXPECT_EQ(fields.argument, c.argument) << "tail: " << c.tail;
  }
}

// The braces and the tilde lie just past Z and z in ASCII, so they catch a case change that
// reaches beyond the letters. The byte above 127 must stay as it is too.
TEST(RequestLineTest, ReadingKeepsTrailingBlanksAndUpperCasesLettersOnly) {
  EXPECT_EQ(readRequestLine("  @a{z}~ \xe4 "), "@A{Z}~ \xe4 ");
}

TEST(RequestLineTest, ScansShareOnePositionThatRunsPastTheEnd) {
  // The scans must run in this order, since each goes on from where the one before stopped.
  // Positions count from 1: the blank after "@U7" is at 4 and is still part of the name returned.
  // The line has 11 characters, so the call sign, which lacks its ">", runs to 12, and the two
  // later scans find nothing.
  RequestScanner scanner("@U7 <NOCALL");
  EXPECT_EQ(scanner.scanReplyName(), "U7 ");
  EXPECT_EQ(scanner.position(), 4u);  // the blank that stopped the scan
  EXPECT_EQ(scanner.scanCallSign(), "NOCALL");
  EXPECT_EQ(scanner.position(), 12u);  // n + 1
  EXPECT_EQ(scanner.scanCommandWord(), "");
  EXPECT_EQ(scanner.scanArgument(), "");
}

TEST(RequestLineTest, ALineAtTheTextLimitIsReadAndALongerOneIsError14) {
  std::string longest(kTextLimit, 'A');
  EXPECT_EQ(readRequestLine(longest).size(), kTextLimit);
  try {
    readRequestLine(longest + "A");
    FAIL() << "a request line of 32768 bytes was read";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), 14);
  }
  // Leading blanks are skipped before the limit applies.
  EXPECT_EQ(readRequestLine(std::string(100000, ' ') + "@X *").size(), 4u);
}

// The name with ".OUT" is a text too: it may reach the text limit, and one
// byte more is error 14.
TEST(RequestLineTest, ReplyFileNamePastTheTextLimitIsError14) {
  // ".OUT" takes 4 bytes, so this name comes to exactly 32767. The two blanks added in the next
  // call are dropped before the length counts; an extra A is not, and gives 32768.
  const std::string longest(kTextLimit - 4, 'A');
  EXPECT_EQ(replyFileNameFor(longest + "  ").size(), kTextLimit);
  try {
    replyFileNameFor(longest + "A");
    FAIL() << "a reply-file name of 32768 bytes was made";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), 14);
  }
}

// A name that is empty once its trailing blanks are gone falls back to LO.OUT. A drive and
// directory are kept, so the tag can place the reply file elsewhere.
TEST(RequestLineTest, ReplyFileNameOfBlanksIsLoOut) {
  EXPECT_EQ(replyFileNameFor("   "), "LO.OUT");
  EXPECT_EQ(replyFileNameFor(""), "LO.OUT");
  EXPECT_EQ(replyFileNameFor("C:\\BBS\\U7 "), "C:\\BBS\\U7.OUT");
}

}  // namespace
}  // namespace korvan
