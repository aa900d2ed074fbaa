#include "adapters/pg_program.h"

#include <gtest/gtest.h>

#include <sstream>

#include "adapters/adapter_doubles.h"
#include "support/log_lines.h"

namespace korvan {
namespace {

using testing::ScriptedAnswerer;
using testing::withoutTimeStamps;

TEST(PgCallTest, ArgumentsAtEachLevelGiveTheCallSignAndTheWords) {
  struct Case {
    std::vector<std::string_view> arguments;
    unsigned long level;
    std::vector<Text> words;
  } cases[] = {
      {{"Q1ABC-0", "0", "3616", "1", "AT", "U"}, 0, {"AT", "U"}},
      {{"Q1ABC-0", "0", "3616", "1"}, 0, {}},
      {{"Q1ABC-0", "1", "3616", "1", "AT", "U\r"}, 1, {"AT", "U"}},
      {{"Q1ABC-0", "2", "3616", "1", "to\r"}, 2, {"to"}},
      {{"Q1ABC-0", "1", "3616", "1", "\r"}, 1, {}},
      // BPQ may hand the whole line over as one argument.
      {{"q1abc-7", "1", "0", "0", "AT U\r"}, 1, {"AT", "U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    StatusOr<PgCall> reading = readPgCall(c.arguments);
    ASSERT_TRUE(reading.isOk()) << reading.status().words();
    EXPECT_EQ(reading.value().callSign, "Q1ABC");
    EXPECT_EQ(reading.value().level, c.level);
    EXPECT_EQ(reading.value().words, c.words);
  }
}

TEST(PgCallTest, ArgumentsNoHostGivesAreRefused) {
  std::vector<std::string_view> cases[] = {
      {},
      {"Q1ABC-0", "0", "3616"},
      {"Q1ABC;ls", "0", "3616", "1", "AT"},
      {"Q1ABC-0", "x", "3616", "1", "AT"},
      {"Q1ABC-0", "-1", "3616", "1", "AT"},
      {"Q1ABC-0", "", "3616", "1", "AT"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    StatusOr<PgCall> reading = readPgCall(arguments);
    EXPECT_FALSE(reading.isOk());
    EXPECT_NE(reading.status().words(), "trouble");
  }
}

// The hosts hand every line of a conversation to a shell before korvan-pg
// sees it: only PG KORVAN alone opens one, and only requests keep it open.
TEST(PgCallTest, EachLevelAndWordGetsItsAnswerAndExitCode) {
  const std::string kHintLine = hintText(Conversation::kYes) + "\r\n";
  const std::string kClosingHint = hintText(Conversation::kNo) + "\r\n";
  struct Case {
    unsigned long level;
    std::vector<Text> words;
    int exitCode;
    std::string output;
  } cases[] = {
      {0, {"AT", "U"}, kPgDone, "Q1ABC AT U\r\n"},
      {0, {}, kPgCallAgain, kHintLine},
      {0, {"LIST"}, kPgDone, kClosingHint},
      {0, {"AT", "U", "please"}, kPgDone, kClosingHint},
      {0, {"B"}, kPgDone, ""},
      {1, {"to"}, kPgCallAgain, "Q1ABC TO\r\n"},
      {1, {}, kPgDone, kClosingHint},
      {1, {"x|id"}, kPgDone, kClosingHint},
      {2, {"?"}, kPgCallAgain, "Q1ABC AT ?\r\n"},
      {2, {"list"}, kPgDone, kClosingHint},
      {3, {"quit"}, kPgDone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words) + " at level " +
                 std::to_string(c.level));
    ScriptedAnswerer answerer;
    std::ostringstream out, errors;
    EXPECT_EQ(answerPgCall({"Q1ABC", c.level, c.words}, answerer, out, errors),
              c.exitCode);
    EXPECT_EQ(out.str(), c.output);
    EXPECT_EQ(errors.str(), "");
  }
}

// At any level: the line, then back to the host's prompt.
TEST(PgCallTest, ARequestWithoutReplyIsToldAndEndsTheConversation) {
  for (unsigned long level : {0ul, 1ul, 4ul}) {
    SCOPED_TRACE(level);
    ScriptedAnswerer answerer;
    answerer.noReply = true;
    std::ostringstream out, errors;
    EXPECT_EQ(answerPgCall({"Q1ABC", level, {"AT"}}, answerer, out, errors),
              kPgDone);
    EXPECT_EQ(out.str(), Text(kUnavailable) + "\r\n");
    EXPECT_EQ(
        withoutTimeStamps(errors.str()),
        "korvan-pg: Q1ABC: " + Text(ScriptedAnswerer::kScriptedTrouble) + "\n");
  }
}

// BPQ turns each CR of a PG program's output into CR LF: with CR line ends
// the user's lines come single-spaced.
TEST(PgCallTest, WithCrLineEndsEveryLineEndsInCrAlone) {
  ScriptedAnswerer answerer;
  answerer.reply = "Q1ABC, Korvan\r\nQ2BBS 1\r\n";
  std::ostringstream listing, hint, errors;
  EXPECT_EQ(answerPgCall({"Q1ABC", 0, {"AT", "U"}}, answerer, listing, errors,
                         {LineEnds::kCr}),
            kPgDone);
  EXPECT_EQ(listing.str(), "Q1ABC, Korvan\rQ2BBS 1\r");
  EXPECT_EQ(
      answerPgCall({"Q1ABC", 0, {}}, answerer, hint, errors, {LineEnds::kCr}),
      kPgCallAgain);
  EXPECT_EQ(hint.str(), hintText(Conversation::kYes) + "\r");
  EXPECT_EQ(errors.str(), "");
}

// LinBPQ passes a PG program's FFh to a telnet user as it is, where the
// user's client would take it for a command: doubled, it arrives as itself.
// FBB doubles it itself, so by default it goes as it is.
TEST(PgCallTest, FfGoesDoubledOnlyWhenAsked) {
  const std::string reply = "Q1ABC \xFFZ\xFF\xFF\r\n";
  struct Case {
    PgOutput output;
    std::string sent;
  } cases[] = {
      {{}, reply},
      {{LineEnds::kCrLf, true}, "Q1ABC \xFF\xFFZ\xFF\xFF\xFF\xFF\r\n"},
      {{LineEnds::kCr, true}, "Q1ABC \xFF\xFFZ\xFF\xFF\xFF\xFF\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.ffDoubled);
    ScriptedAnswerer answerer;
    answerer.reply = reply;
    std::ostringstream out, errors;
    EXPECT_EQ(
        answerPgCall({"Q1ABC", 0, {"AT"}}, answerer, out, errors, c.output),
        kPgDone);
    EXPECT_EQ(out.str(), c.sent);
  }
}

}  // namespace
}  // namespace korvan
