/*
 * Tests a resident call-sign lookup from the register level up to the finished name. A caller
 * passes registers and, for a lookup, a request and a reply buffer; the resident acts only when AH
 * holds its id. A filled reply has the call sign at byte 0 and the name at byte 70, and
 * lookUpCallbookName turns that into a name in mixed case. Reply buffers start as blanks, so a
 * reply left alone can be told from a filled one.
 */
#include "resident/resident_callbook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "callbook/callbook.h"
#include "support/fake_process.h"

namespace korvan {
namespace {

using testing::FakeProcess;

// The second entry is added in lower case and the fourth has a space in its call sign, so lookups
// against this table also cover letter case and a key with a blank.
std::shared_ptr<const CallbookDatabase> sampleDatabase() {
  auto database = std::make_shared<CallbookDatabase>();
  database->add("Q1ABC", "ALMA");
  database->add("q2abc", "jorun");
  database->add("Q3ABC", "BARTHOLOMEW");
  database->add("NO CALL", "Odd");
  return database;
}

// AH selects the id and AL the function: for id 99h, AX 9900h is answered with 9901h, while 9800h
// (another id) and 9902h (another function) come back unchanged.
TEST(ResidentCallbookTest, InstallationCheckAnswersUnderItsOwnIdOnly) {
  ResidentCallbook callbook(0x99, sampleDatabase());
  struct Case {
    std::uint16_t ax;
    std::uint16_t answer;
  } cases[] = {{0x9900, 0x9901},
               {0x9800, 0x9800},
               {0x9902, 0x9902},
               {0x9901, 0x9901},
               {0x0000, 0x0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "AX=" << std::hex << c.ax);
    RegisterSet in{c.ax, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    RegisterSet out;
    // The last two registers go in as 8 and 9 but must keep these values in out: this form of the
    // call leaves DS and ES of the output alone.
    out.ds = 0x1234;
    out.es = 0x5678;
    callbook.callInterrupt(in, out);
    RegisterSet expected{c.answer, 1, 2, 3, 4, 5, 6, 7, 0x1234, 0x5678};
    EXPECT_EQ(out, expected);
  }
}

// A call-sign request is the byte 04h, four more bytes, a '?' and then the call sign. Eleven bytes
// therefore give the five letters of Q1ABC, six give an empty call sign, and five are too short to
// be a request at all. An empty call sign and no call sign (nullopt) are different answers.
TEST(ResidentCallbookTest, CallSignOfARequest) {
  struct Case {
    std::string request;
    std::optional<std::string> callSign;
  } cases[] = {
      {callSignRequest("q1abc"), "Q1ABC"},
      {callSignRequest("NO CALL"), "NO CALL"},
      {callSignRequest(""), ""},
      {std::string("\x04\0\0\0\0?Q1ABC", 11), "Q1ABC"},
      {std::string("\x04\0\0\0\0?", 6), ""},
      {std::string("\x03", 1), std::nullopt},
      {std::string("\x04\0\0\0\0", 5), std::nullopt},
      {std::string("\x04\0\0\0\0!Q1ABC", 11), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        std::string("request of ").append(std::to_string(c.request.size())) +
        " bytes: " + c.request.substr(0, 12));
    EXPECT_EQ(callSignOfRequest(c.request), c.callSign);
  }
}

// The call sign is asked for in lower case and written in upper case. No NUL follows it in the
// reply; only the name gets one, at byte 74 here, and the rest of the 600 bytes stays blank.
TEST(ResidentCallbookTest, ReplyHoldsTheCallSignAndTheNameEndedByNul) {
  std::string reply(600, ' ');
  fillCallSignReply(*sampleDatabase(), "q1abc", reply);
  std::string expected(600, ' ');
  expected.replace(0, 5, "Q1ABC");
  expected.replace(70, 5, std::string("ALMA\0", 5));
  EXPECT_EQ(reply, expected);
}

// ALMA fills bytes 70 to 73 and its NUL byte 74, so 75 bytes is the smallest reply that is filled.
// With 72 or 74 nothing is written, not even the call sign that would fit.
TEST(ResidentCallbookTest, UnknownEmptyOrUnfittingCallSignsLeaveTheReply) {
  struct Case {
    const char* what;
    std::string callSign;
    std::size_t replySize;
  } cases[] = {{"unknown", "Q9ZZZ", 600},
               {"empty", "", 600},
               {"no room for the name", "Q1ABC", 72},
               {"room for the name but not its 00h", "Q1ABC", 74},
               {"room for both", "Q1ABC", 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string reply(c.replySize, ' ');
    fillCallSignReply(*sampleDatabase(), c.callSign, reply);
    bool filled = c.replySize == 75;
    EXPECT_EQ(reply == std::string(c.replySize, ' '), !filled);
  }
}

// The text passed in is the call sign and comes back as the name. A resident that doesn't know the
// call sign empties it; when no resident answers, it stays as it was. SAMAPI is read as decimal:
// 152 is 98h, one below the resident's 99h.
TEST(ResidentCallbookTest, LookupThroughTheResidentGivesTheName) {
  ResidentCallbook callbook(0x99, sampleDatabase());
  struct Case {
    const char* callSign;
    const char* samapi;
    const char* name;
  } cases[] = {
      {"Q1ABC", "", "Alma"},
      {"q2abc", "", "Jorun"},
      {"Q3ABC", "", "Bartholomew"},
      {"NO CALL", "", "Odd"},
      {"Q9ZZZ", "", ""},
      {"", "", ""},
      {"Q1ABC", "152", "Q1ABC"},  // another id: nobody resident there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.callSign) + " SAMAPI=" + c.samapi);
    FakeProcess process;
    process.environment["SAMAPI"] = c.samapi;
    Text name = c.callSign;
    lookUpCallbookName(process, callbook, name);
    EXPECT_EQ(name, c.name);
  }
}

TEST(ResidentCallbookTest, PreliminaryAndUnknownRequestsLeaveTheReply) {
  ResidentCallbook callbook(0x99, sampleDatabase());
  struct Case {
    const char* what;
    std::uint16_t ax;
    std::string request;
  } cases[] = {
      {"preliminary request", 0x9901, std::string("\x03", 1)},
      {"unknown request code", 0x9901, std::string("\x05", 1)},
      {"empty request", 0x9901, ""},
      {"call sign under another id", 0x9801, callSignRequest("Q1ABC")},
      {"call sign with the installation function", 0x9900,
       callSignRequest("Q1ABC")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterSet in{c.ax, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    RegisterSet out;
    std::string reply(600, ' ');
    callbook.callInterrupt(in, out, c.request, reply);
    // With a request and a reply buffer, DS and ES are copied to the output too, and AX 9900h is
    // not answered with 9901h.
    EXPECT_EQ(out, in);
    EXPECT_EQ(reply, std::string(600, ' '));
  }
}

TEST(ResidentCallbookTest, ReplacedDatabaseServesFromTheNextCall) {
  ResidentCallbook callbook(0x99, sampleDatabase());
  auto fresh = std::make_shared<CallbookDatabase>();
  fresh->add("Q1ABC", "ALMINA");
  callbook.replaceDatabase(fresh);
  // No SAMAPI is set here, and the lookup still finds the resident under 99h.
  FakeProcess process;
  Text name = "Q1ABC";
  lookUpCallbookName(process, callbook, name);
  EXPECT_EQ(name, "Almina");
  name = "Q2ABC";
  lookUpCallbookName(process, callbook, name);
  EXPECT_EQ(name, "") << "gone with the old database";
}

}  // namespace
}  // namespace korvan
