#include "adapters/session.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <thread>

#include "adapters/adapter_doubles.h"
#include "support/log_lines.h"

namespace korvan {
namespace {

using testing::ScriptedAnswerer;
using testing::ScriptedConnection;
using testing::withoutTimeStamps;

// The greeting and the answer to a line that is no request are the same text, so the expected
// output below repeats this line.
const Text kHintLine = hintText(Conversation::kYes) + "\r\n";

class SessionTest : public ::testing::Test {
 protected:
  // Uses a short idle limit and a longest line of 20 bytes. A test that needs other settings fills
  // connection_ itself and calls runSession.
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

// Traced through: the call line brings the hint, "at u" an answer, "list" and the empty line a
// hint each, "I" an answer, and BYE ends the session. The AT after it is not answered.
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
  // B in the same arrival still waits its turn: the two requests before it are answered first.
  EXPECT_EQ(run({"Q1ABC\r\nAT\r\nTO\r\nB\r\n"}), SessionEnd::kLeft);
  EXPECT_EQ(connection_.sent, kHintLine + "Q1ABC AT\r\nQ1ABC TO\r\n");
}

// The ends the user did not choose are told to the user in one line before
// the session closes, and to the host's log in plain words.
TEST_F(SessionTest, EverySessionEndIsTold) {
  const std::string kEnded = "korvan-session: Q1ABC: session ended: ";
  const std::string kEndedUnknown = "korvan-session: session ended: ";
  const std::string kUser = "Korvan white pages: ";
  struct Case {
    const char* name;
    std::deque<Text> arrivals;
    bool silent;
    SessionEnd end;
    std::size_t answers;
    std::string told;      // in the host's log
    std::string lastSent;  // the user's last line; empty: nothing said
    std::optional<std::chrono::milliseconds> longest = std::nullopt;
  } cases[] = {
      {"end of input",
       {"Q1ABC\r\n", "AT\r\n"},
       false,
       SessionEnd::kEndOfInput,
       1,
       "",
       ""},
      {"end before the call line",
       {},
       false,
       SessionEnd::kEndOfInput,
       0,
       "",
       ""},
      {"idle",
       {"Q1ABC\r\n", "AT\r\n"},
       true,
       SessionEnd::kIdle,
       1,
       kEnded + "no line within the idle limit of 1 second\n",
       kUser + "no line for 1 second, the session ends.\r\n"},
      {"the longest session, before the idle limit",
       {"Q1ABC\r\n", "AT\r\n"},
       true,
       SessionEnd::kLongest,
       1,
       kEnded + "the session lasted the longest a session may, 1 second\n",
       kUser + "a session lasts at most 1 second, the session ends.\r\n",
       std::chrono::seconds(1)},
      {"the longest session, with lines still coming",
       {"Q1ABC\r\n", "AT\r\n", "TO\r\n"},
       false,
       SessionEnd::kLongest,
       0,
       kEndedUnknown +
           "the session lasted the longest a session may, 0 seconds\n",
       kUser + "a session lasts at most 0 seconds, the session ends.\r\n",
       std::chrono::milliseconds(0)},
      {"idle before the call line",
       {"Q1A"},
       true,
       SessionEnd::kIdle,
       0,
       kEndedUnknown + "no line within the idle limit of 1 second\n",
       kUser + "no line for 1 second, the session ends.\r\n"},
      {"a line too long",
       {"Q1ABC\r\n", std::string(21, 'A')},
       false,
       SessionEnd::kLineTooLong,
       0,
       kEnded + "the user sent a line longer than 20 bytes\n",
       kUser + "a line longer than 20 bytes, the session ends.\r\n"},
      {"no call sign",
       {"AT U\r\n", "AT\r\n"},
       false,
       SessionEnd::kNoCallSign,
       0,
       kEndedUnknown +
           "the first line is no call sign (a host that sends none needs "
           "--no-call)\n",
       kUser + "the first line must be your call sign, the session ends.\r\n"},
      {"a call sign with a shell's bytes",
       {"Q1ABC;id\r\n"},
       false,
       SessionEnd::kNoCallSign,
       0,
       kEndedUnknown +
           "the first line is no call sign (a host that sends none needs "
           "--no-call)\n",
       kUser + "the first line must be your call sign, the session ends.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAnswerer answerer;
    ScriptedConnection connection;
    connection.arrivals = c.arrivals;
    connection.silentAtEnd = c.silent;
    SessionSettings settings;
    settings.longestLine = 20;
    settings.idle = std::chrono::seconds(1);
    settings.longest = c.longest;
    std::ostringstream errors;
    EXPECT_EQ(runSession(connection, answerer, settings, errors), c.end);
    EXPECT_EQ(answerer.asked.size(), c.answers);
    EXPECT_EQ(withoutTimeStamps(errors.str()), c.told);
    const std::string& sent = connection.sent;
    if (c.lastSent.empty()) {
      EXPECT_EQ(sent.find("the session ends"), std::string::npos) << sent;
    } else {
      ASSERT_GE(sent.size(), c.lastSent.size());
      EXPECT_EQ(sent.substr(sent.size() - c.lastSent.size()), c.lastSent);
      EXPECT_EQ(sent.find("the session ends"), sent.rfind("the session ends"))
          << "told once: " << sent;
    }
  }
}

TEST_F(SessionTest, WithoutACallSignLineTheFirstLineIsARequest) {
  connection_.arrivals = {"AT U\r\n", "Q1ABC\r\n"};
  SessionSettings settings;
  settings.callSignLine = false;
  EXPECT_EQ(runSession(connection_, answerer_, settings, errors_),
            SessionEnd::kEndOfInput);
  // The blank before AT U follows the empty call sign in the scripted reply. The later "Q1ABC" is
  // no request here, so it brings the hint.
  EXPECT_EQ(connection_.sent, kHintLine + " AT U\r\n" + kHintLine);
  ASSERT_EQ(answerer_.asked.size(), 1u);
  EXPECT_EQ(answerer_.asked[0].callSign, "");
}

// BPQ tells its application that the user dropped the connection with a line
// of text, then resets the connection about a second later: the session ends
// at that line, answering nothing, and reads no further.
TEST_F(SessionTest, BpqsDisconnectNoticeEndsTheSessionWithoutAnAnswer) {
  connection_.arrivals = {"Q1ABC\r\n", "AT\r\n",
                          "*** Disconnected from Stream 12\r\n", "AT\r\n"};
  EXPECT_EQ(runSession(connection_, answerer_, SessionSettings(), errors_),
            SessionEnd::kHostSaidGone);
  // No hint follows the answer: the notice is not treated as a line the user typed.
  EXPECT_EQ(connection_.sent, kHintLine + "Q1ABC AT\r\n");
  // The one arrival left is the second AT, which shows that the session did not receive again
  // after the notice.
  EXPECT_EQ(connection_.arrivals.size(), 1u);
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(SessionTest, LinesLikeTheNoticeAreAnsweredWithTheHint) {
  // Each line misses the notice by one thing: no stream number, a letter for the number, a word
  // after it, two stars instead of three, or small letters.
  for (const char* line :
       {"*** Disconnected from Stream", "*** Disconnected from Stream x",
        "*** Disconnected from Stream 1 now", "** Disconnected from Stream 1",
        "*** disconnected from stream 1"}) {
    SCOPED_TRACE(line);
    ScriptedConnection connection;
    connection.arrivals = {"Q1ABC\r\n", std::string(line) + "\r\n"};
    ScriptedAnswerer answerer;
    std::ostringstream errors;
    EXPECT_EQ(runSession(connection, answerer, SessionSettings(), errors),
              SessionEnd::kEndOfInput);
    // The first hint is the greeting, the second the answer to the line.
    EXPECT_EQ(connection.sent, kHintLine + kHintLine);
  }
}

// A reply byte FFh would start a telnet command at the user's end; the line
// ends are the host's choice.
TEST_F(SessionTest, RepliesGoWithFfDoubledAndTheHostsLineEnds) {
  // The backspace and delete bytes in the reply must arrive unchanged; erasing applies to what the
  // user types, not to what is sent.
  answerer_.reply =
      "Q2\xFF"
      "BBS\x08\x7F\r\nend\r\n";
  connection_.arrivals = {"Q1ABC\r\n", "AT\r\n", "AT\r\n"};
  SessionSettings settings;
  // With CR chosen, the reply's CR LF pairs shrink to a single CR, and the greeting ends the same
  // way.
  settings.lineEnds = LineEnds::kCr;
  EXPECT_EQ(runSession(connection_, answerer_, settings, errors_),
            SessionEnd::kEndOfInput);
  const Text reply =
      "Q2\xFF\xFF"
      "BBS\x08\x7F\rend\r";
  EXPECT_EQ(connection_.sent,
            hintText(Conversation::kYes) + "\r" + reply + reply);
}

// JNOS's gateway would drop a lone FFh and send one of IAC IAC back.
TEST_F(SessionTest, ForAHostThatPassesNoFfTheReplyHoldsNone) {
  answerer_.reply =
      "Q2\xFF"
      "BBS\r\n";
  connection_.arrivals = {"AT\r\n"};
  SessionSettings settings;
  settings.callSignLine = false;
  settings.hostPassesFf = false;
  EXPECT_EQ(runSession(connection_, answerer_, settings, errors_),
            SessionEnd::kEndOfInput);
  EXPECT_EQ(connection_.sent, kHintLine + "Q2?BBS\r\n");
}

TEST_F(SessionTest, AUserWhoCannotBeReachedEndsTheSession) {
  // The one send allowed goes to the greeting, so sending the first answer fails. AT has been
  // asked by then, but TO is not.
  connection_.sendsLeft = 1;
  EXPECT_EQ(run({"Q1ABC\r\n", "AT\r\n", "TO\r\n"}), SessionEnd::kUserGone);
  EXPECT_EQ(answerer_.asked.size(), 1u);
}

// Each trouble is told once, as it comes; the same again is counted and the
// count told as the session ends.
TEST_F(SessionTest, ARequestWithoutReplyIsToldAndTheSessionGoesOn) {
  answerer_.noReply = true;
  EXPECT_EQ(run({"Q1ABC\r\n", "AT U\r\n", "TO\r\n", "B\r\n"}),
            SessionEnd::kLeft);
  EXPECT_EQ(connection_.sent, kHintLine + Text(kUnavailable) + "\r\n" +
                                  Text(kUnavailable) + "\r\n");
  const Text trouble(ScriptedAnswerer::kScriptedTrouble);
  EXPECT_EQ(withoutTimeStamps(errors_.str()),
            "korvan-session: Q1ABC: " + trouble +
                "\nkorvan-session: Q1ABC: 1 time more in this session: " +
                trouble + "\n");
}

// A user who asks a thousand times for what fails makes two lines: the
// trouble as it first comes, then its count. Troubles that differ are each
// told at once, in the order they come.
TEST_F(SessionTest, RepeatedTroublesAreCountedNotEachTold) {
  std::deque<Text> arrivals = {"Q1ABC\r\n"};
  for (int i = 0; i < 1000; ++i) arrivals.push_back("AT U\r\n");
  arrivals.push_back("TO\r\n");
  arrivals.push_back("AT U\r\n");
  connection_.arrivals = arrivals;
  connection_.sendsLeft = 2000;
  std::ostringstream errors;
  // Notes how much the log held when each request was asked.
  struct Watching : public Answerer {
    std::ostringstream& errors;
    std::vector<std::size_t> sizes;
    explicit Watching(std::ostringstream& e) : errors(e) {}
    Answer answer(std::string_view, const Request& request) override {
      sizes.push_back(errors.str().size());
      return Status::trouble("fails: " + requestWords(request));
    }
  } answerer(errors);
  SessionSettings settings;
  EXPECT_EQ(runSession(connection_, answerer, settings, errors),
            SessionEnd::kEndOfInput);
  EXPECT_EQ(withoutTimeStamps(errors.str()),
            "korvan-session: Q1ABC: fails: AT U\n"
            "korvan-session: Q1ABC: fails: TO\n"
            "korvan-session: Q1ABC: 1000 times more in this session: fails: "
            "AT U\n");
  // Told as it came: the first trouble was in the log before the second
  // request was asked.
  ASSERT_EQ(answerer.sizes.size(), 1002u);
  EXPECT_EQ(answerer.sizes[0], 0u);
  EXPECT_EQ(withoutTimeStamps(errors.str().substr(0, answerer.sizes[1])),
            "korvan-session: Q1ABC: fails: AT U\n");
}

}  // namespace
}  // namespace korvan
