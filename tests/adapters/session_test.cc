#include "adapters/session.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "adapters/adapter_doubles.h"

namespace korvan {
namespace {

using testing::ScriptedAnswerer;

// A user typing from a script: each entry arrives at one receive; then the
// end, or a silence that outlasts the idle limit.
class ScriptedConnection : public StreamConnection {
 public:
  Arrival receive(std::chrono::milliseconds, Text& bytes) override {
    if (arrivals.empty())
      return silentAtEnd ? Arrival::kNothingYet : Arrival::kEnd;
    bytes += arrivals.front();
    arrivals.pop_front();
    return Arrival::kBytes;
  }
  bool send(std::string_view bytes) override {
    if (sendsLeft == 0) return false;
    --sendsLeft;
    sent += bytes;
    return true;
  }

  std::deque<Text> arrivals;
  bool silentAtEnd = false;
  int sendsLeft = 1000;
  Text sent;
};

const Text kHintLine = Text(kHint) + "\r\n";

class SessionTest : public ::testing::Test {
 protected:
  SessionEnd run(std::deque<Text> arrivals) {
    connection_.arrivals = std::move(arrivals);
    SessionSettings settings;
    settings.longestLine = 20;
    settings.idle = std::chrono::milliseconds(50);
    return runSession(connection_, answerer_, settings, errors_);
  }

  ScriptedConnection connection_;
  ScriptedAnswerer answerer_;
  std::ostringstream errors_;
};

TEST_F(SessionTest, TheCallLineIsGreetedAndEachLineAnsweredUntilTheUserLeaves) {
  EXPECT_EQ(run({"Q1ABC-7\r\n", "at u\r\n", "list\r\n", "\r\n", "I\r\n",
                 "BYE\r\n", "AT\r\n"}),
            SessionEnd::kLeft);
  EXPECT_EQ(connection_.sent, kHintLine + "Q1ABC AT U\r\n" + kHintLine +
                                  kHintLine + "Q1ABC AT I\r\n");
  EXPECT_EQ(answerer_.asked.size(), 2u);
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(SessionTest, SeveralLinesInOneArrivalAreAnsweredInTurn) {
  EXPECT_EQ(run({"Q1ABC\r\nAT\r\nTO\r\nB\r\n"}), SessionEnd::kLeft);
  EXPECT_EQ(connection_.sent, kHintLine + "Q1ABC AT\r\nQ1ABC TO\r\n");
}

TEST_F(SessionTest, EverySessionEndIsTold) {
  const std::string kEnded = "korvan-session: session ended: ";
  struct Case {
    const char* name;
    std::deque<Text> arrivals;
    bool silent;
    SessionEnd end;
    std::size_t answers;
    std::string told;  // in the host's log
  } cases[] = {
      {"end of input",
       {"Q1ABC\r\n", "AT\r\n"},
       false,
       SessionEnd::kEndOfInput,
       1,
       ""},
      {"end before the call line", {}, false, SessionEnd::kEndOfInput, 0, ""},
      {"idle",
       {"Q1ABC\r\n", "AT\r\n"},
       true,
       SessionEnd::kIdle,
       1,
       kEnded + "no line within the idle limit\n"},
      {"idle before the call line",
       {"Q1A"},
       true,
       SessionEnd::kIdle,
       0,
       kEnded + "no line within the idle limit\n"},
      {"a line too long",
       {"Q1ABC\r\n", std::string(21, 'A')},
       false,
       SessionEnd::kLineTooLong,
       0,
       kEnded + "a line over the longest line\n"},
      {"no call sign",
       {"AT U\r\n", "AT\r\n"},
       false,
       SessionEnd::kNoCallSign,
       0,
       kEnded + "the first line is no call sign\n"},
      {"a call sign with a shell's bytes",
       {"Q1ABC;id\r\n"},
       false,
       SessionEnd::kNoCallSign,
       0,
       kEnded + "the first line is no call sign\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAnswerer answerer;
    ScriptedConnection connection;
    connection.arrivals = c.arrivals;
    connection.silentAtEnd = c.silent;
    SessionSettings settings;
    settings.longestLine = 20;
    settings.idle = std::chrono::milliseconds(30);
    std::ostringstream errors;
    EXPECT_EQ(runSession(connection, answerer, settings, errors), c.end);
    EXPECT_EQ(answerer.asked.size(), c.answers);
    EXPECT_EQ(errors.str(), c.told);
  }
}

TEST_F(SessionTest, WithoutACallSignLineTheFirstLineIsARequest) {
  connection_.arrivals = {"AT U\r\n", "Q1ABC\r\n"};
  SessionSettings settings;
  settings.callSignLine = false;
  EXPECT_EQ(runSession(connection_, answerer_, settings, errors_),
            SessionEnd::kEndOfInput);
  EXPECT_EQ(connection_.sent, kHintLine + " AT U\r\n" + kHintLine);
  ASSERT_EQ(answerer_.asked.size(), 1u);
  EXPECT_EQ(answerer_.asked[0].callSign, "");
}

TEST_F(SessionTest, AUserWhoCannotBeReachedEndsTheSession) {
  connection_.sendsLeft = 1;
  EXPECT_EQ(run({"Q1ABC\r\n", "AT\r\n", "TO\r\n"}), SessionEnd::kUserGone);
  EXPECT_EQ(answerer_.asked.size(), 1u);
}

TEST_F(SessionTest, ARequestWithoutReplyGetsNothingAndIsReported) {
  answerer_.noReply = true;
  EXPECT_EQ(run({"Q1ABC\r\n", "AT U\r\n"}), SessionEnd::kEndOfInput);
  EXPECT_EQ(connection_.sent, kHintLine);
  EXPECT_NE(errors_.str().find("korvan left no reply for Q1ABC's AT U"),
            std::string::npos);
}

}  // namespace
}  // namespace korvan
