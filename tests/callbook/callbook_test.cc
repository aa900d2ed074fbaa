/*
 * Drives lookUpCallbookName against a scripted multiplex that records the calls it gets. A lookup
 * makes an installation check and, if the callbook is resident, a preliminary request and then the
 * call sign request; the name is finally cut out of the last reply. The call sign goes in and the
 * name comes out through the same Text argument, so a caller loses the call sign once the callbook
 * has been asked. The SAMAPI variable chooses the multiplex number.
 */
#include "callbook/callbook.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_process.h"
#include "support/scripted_multiplex.h"

namespace korvan {
namespace {

using testing::callSignReplyWith;
using testing::FakeProcess;
using testing::ScriptedMultiplex;

// Ends the name with the 00h that the lookup searches for.
std::string nul(const std::string& text) { return text + '\0'; }

// The number becomes the high byte of AX: "200" is C8h, so the check goes out with C800h. It is
// rounded first, halves to the even side (2.5 gives 2, 3.5 gives 4), and 255.4 still fits as 255.
// A result outside 1 to 255, as with "0.4" or "256", falls back to 99h. Reading stops at the first
// character that does not belong, and "1e3" counts as 1.
TEST(MultiplexIdTest, SamapiValuesGiveTheMultiplexId) {
  struct Case {
    const char* samapi;
    bool present;
    std::uint16_t checkAx;
  } cases[] = {
      {"", false, 0x9900},      {"", true, 0x9900},     {"0", true, 0x9900},
      {"-5", true, 0x9900},     {"abc", true, 0x9900},  {"1", true, 0x0100},
      {"200", true, 0xC800},    {"&hC8", true, 0xC800}, {"&HC8", true, 0xC800},
      {"153xyz", true, 0x9900}, {" 153", true, 0x9900}, {"&H99", true, 0x9900},
      {"\t\n7", true, 0x0700},  {"0.4", true, 0x9900},  {"256", true, 0x9900},
      {"255.4", true, 0xFF00},  {"2.5", true, 0x0200},  {"3.5", true, 0x0400},
      {"1e3", true, 0x0100},    {"+12", true, 0x0C00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("SAMAPI=\"") + c.samapi +
                 (c.present ? "\"" : "\" absent"));
    FakeProcess process;
    // Absent and empty are separate cases, though both end at the default.
    if (c.present) process.environment["SAMAPI"] = c.samapi;
    ScriptedMultiplex multiplex;
    // A low byte of 01h answers that the callbook is resident; without it the lookup would stop
    // after one call and the later AX values could not be seen.
    multiplex.installationAnswer = static_cast<std::uint16_t>(c.checkAx | 1);
    Text name = "Q1ABC";
    lookUpCallbookName(process, multiplex, name);
    ASSERT_EQ(multiplex.calls.size(), 3u);
    EXPECT_EQ(multiplex.calls[0].in.ax, c.checkAx);
    EXPECT_EQ(multiplex.calls[1].in.ax, c.checkAx + 1);
    EXPECT_EQ(multiplex.calls[2].in.ax, c.checkAx + 1);
  }
}

// The small-letter variable asks for 1, so a match that ignored case would show as 0100h instead
// of the default.
TEST(MultiplexIdTest, EnvironmentNameIsMatchedExactly) {
  FakeProcess process;
  process.environment["samapi"] = "1";
  ScriptedMultiplex multiplex;
  Text name = "Q1ABC";
  lookUpCallbookName(process, multiplex, name);
  ASSERT_FALSE(multiplex.calls.empty());
  EXPECT_EQ(multiplex.calls[0].in.ax, 0x9900);
}

TEST(CallbookLookupTest, InstallationAnswerDecidesResidence) {
  // The high byte need not repeat the number that was asked: 0101h and FF01h count as resident
  // although the check went out with 9900h. A low byte of 01h is still not enough when the high
  // byte is zero.
  struct Case {
    std::uint16_t answer;
    bool resident;
  } cases[] = {{0x9901, true},  {0x0101, true},  {0x99FF, false},
               {0x9900, false}, {0x0001, false}, {0xFF01, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "installation answer AX=" << std::hex << c.answer);
    FakeProcess process;
    ScriptedMultiplex multiplex;
    multiplex.installationAnswer = c.answer;
    multiplex.callSignReply = callSignReplyWith("Q1ABC", nul("JOHN"));
    Text name = "q1abc";
    lookUpCallbookName(process, multiplex, name);
    EXPECT_EQ(multiplex.calls.size(), c.resident ? 3u : 1u);
    // If the callbook is not resident the name stays as typed, small letters included.
    EXPECT_EQ(name, c.resident ? "John" : "q1abc");
  }
}

TEST(CallbookLookupTest, SendsBothRequestsWithTheirExactBytesInOrder) {
  FakeProcess process;
  ScriptedMultiplex multiplex;
  multiplex.callSignReply = callSignReplyWith("Q1ABC", nul("JOHN"));
  Text name = "q1aBc";
  lookUpCallbookName(process, multiplex, name);
  ASSERT_EQ(multiplex.calls.size(), 3u);

  const auto& check = multiplex.calls[0];
  EXPECT_FALSE(check.fullForm);
  RegisterSet expectedCheck;
  expectedCheck.ax = 0x9900;
  // Compares the whole register set, so a stray value in a register other than AX fails too.
  EXPECT_EQ(check.in, expectedCheck);

  const auto& preliminary = multiplex.calls[1];
  EXPECT_TRUE(preliminary.fullForm);
  EXPECT_EQ(preliminary.request, std::string(1, '\x03'));
  EXPECT_EQ(preliminary.replyHandedIn, std::string(100, ' '));
  // The registers are ORed together, so one nonzero bit in one of them is enough to fail.
  EXPECT_EQ(preliminary.in.bx | preliminary.in.cx | preliminary.in.dx |
                preliminary.in.bp | preliminary.in.flags,
            0);

  const auto& callSign = multiplex.calls[2];
  EXPECT_TRUE(callSign.fullForm);
  // The length 6 is given because the text holds NULs, at which the string would otherwise end.
  // The request is 6 bytes, the call sign, 500 blanks and a NUL: 6 + 5 + 500 + 1 = 512.
  std::string expected = std::string("\x04\0\0\0\0?", 6) + "Q1ABC" +
                         std::string(500, ' ') + std::string(1, '\0');
  EXPECT_EQ(callSign.request.size(), 512u);
  EXPECT_EQ(callSign.request, expected);
  EXPECT_EQ(callSign.replyHandedIn, std::string(600, ' '));
  EXPECT_EQ(callSign.in.ax, 0x9901);
  EXPECT_EQ(callSign.in.cx | callSign.in.dx | callSign.in.flags, 0);
  EXPECT_EQ(name, "John");
}

// The name counts only if its 00h comes within twelve bytes: eleven letters pass, twelve without
// it give an empty name. The first character is made a capital and the rest small, so a leading
// blank leaves "2nd" as it is. The reply's call sign is compared without regard to case.
TEST(CallbookLookupTest, NameFieldCases) {
  struct Case {
    const char* what;
    std::string replyCallSign;
    std::string field;
    std::string expected;
  } cases[] = {
      {"JOHN then 00h", "Q1ABC", nul("JOHN"), "John"},
      {"a single X", "Q1ABC", nul("X"), "X"},
      {"O'BRIEN", "Q1ABC", nul("O'BRIEN"), "O'brien"},
      {"MARY ANN", "Q1ABC", nul("MARY ANN"), "Mary ann"},
      {"eleven letters", "Q1ABC", nul("ABCDEFGHIJK"), "Abcdefghijk"},
      {"twelve bytes, no 00h", "Q1ABC", "ABCDEFGHIJKL", ""},
      {"00h first", "Q1ABC", nul(""), ""},
      {"lower case in the reply", "q1abc", nul("john"), "John"},
      {"call sign missing from the reply", "Q7XYZ", nul("JOHN"), ""},
      {"digits and blanks stay", "Q1ABC", nul(" 2ND  OP"), " 2nd  op"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcess process;
    ScriptedMultiplex multiplex;
    multiplex.callSignReply = callSignReplyWith(c.replyCallSign, c.field);
    // Starts as the call sign, so an empty result shows that the lookup cleared it rather than
    // left it alone.
    Text name = "Q1ABC";
    lookUpCallbookName(process, multiplex, name);
    EXPECT_EQ(name, c.expected);
  }
}

TEST(CallbookLookupTest, EmptyCallSignMatchesAnyReply) {
  FakeProcess process;
  ScriptedMultiplex multiplex;
  multiplex.callSignReply = callSignReplyWith("", nul("ANNA"));
  Text name;
  lookUpCallbookName(process, multiplex, name);
  ASSERT_EQ(multiplex.calls.size(), 3u);
  // Five bytes fewer than with Q1ABC: the request shrinks with the call sign and is not padded to
  // a fixed size.
  EXPECT_EQ(multiplex.calls[2].request.size(), 507u);
  EXPECT_EQ(multiplex.calls[2].request.substr(6, 500), std::string(500, ' '));
  EXPECT_EQ(name, "Anna");

  ScriptedMultiplex blankCallbook;
  Text unnamed;
  lookUpCallbookName(process, blankCallbook, unnamed);
  EXPECT_EQ(unnamed, "");
}

}  // namespace
}  // namespace korvan
