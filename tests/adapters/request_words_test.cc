/*
 * Follows the words a user types from readUserWords, which sorts a line into a request, a leaving
 * or nothing, to requestLineFor, which writes a request as one line that korvan's own scan must
 * read back unchanged. The hint texts, the call sign check and the reply names are held to exact
 * values beside that path. ReplyNames counts from call to call, so the order of its next() calls
 * matters.
 */
#include "adapters/request_words.h"

#include <gtest/gtest.h>

#include "adapters/answerer.h"
#include "driver/request_line.h"

namespace korvan {
namespace {

TEST(RequestWordsTest, WordsInAnyCaseMeanARequestLeavingOrNothing) {
  const WordsMeaning kRequest = WordsMeaning::kRequest;
  const WordsMeaning kLeave = WordsMeaning::kLeave;
  const WordsMeaning kNone = WordsMeaning::kNoRequest;
  // The last two fields default to empty, so rows that leave or mean nothing can omit them.
  struct Case {
    const char* line;
    WordsMeaning meaning;
    const char* commandWord = "";
    const char* argument = "";
  } cases[] = {
      {"AT U", kRequest, "AT", "U"},
      {"at u", kRequest, "AT", "U"},
      {"  To\tb  ", kRequest, "TO", "B"},
      {"AT", kRequest, "AT", ""},
      {"to", kRequest, "TO", ""},
      {"AT 7", kRequest, "AT", "7"},
      {"AT ?", kRequest, "AT", "?"},
      {"?", kRequest, "AT", "?"},
      {"h", kRequest, "AT", "H"},
      {"I", kRequest, "AT", "I"},
      {"AT U\r", kRequest, "AT", "U"},
      {"b", kLeave},
      {"BYE", kLeave},
      {"q", kLeave},
      {"Quit now", kLeave},
      {"", kNone},
      {"   ", kNone},
      {"AT UX", kNone},
      {"AT U B", kNone},
      {"AT *", kNone},
      {"AT >", kNone},
      {"ATU", kNone},
      {"HELP", kNone},
      {"? U", kNone},
      {"WP AT U", kRequest, "AT", "U"},
      {"WP ?", kRequest, "AT", "?"},
      {"wp i", kRequest, "AT", "I"},
      {"Wp to 7", kRequest, "TO", "7"},
      {"WP B", kLeave},
      {"WP", kNone},
      {"WP WP AT", kNone},
      {"AT WP", kNone},
      {"WP HELP", kNone},
      {"AT <Q9XYZ>", kNone},
      {"AT \xC4", kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    UserWords words = readUserWords(std::string_view(c.line));
    EXPECT_EQ(words.meaning, c.meaning);
    // What the request holds beside another meaning is left open. A lone "?" reads as AT with the
    // argument ?, and one leading WP is dropped, so "WP ?" gives that same request while "WP WP
    // AT" gives none.
    if (c.meaning == kRequest) {
      EXPECT_EQ(words.request, (Request{c.commandWord, c.argument}));
    }
  }
}

TEST(RequestWordsTest, HintsAndWordListsNameTheWordsUsersType) {
  EXPECT_EQ(hintText(Conversation::kYes),
            "Korvan white pages: AT [type], TO [type], ? for help, I for "
            "information, B to leave");
  // Without a conversation the hint loses its last part, B to leave, and is otherwise word for
  // word the same.
  EXPECT_EQ(hintText(Conversation::kNo),
            "Korvan white pages: AT [type], TO [type], ? for help, I for "
            "information");
  EXPECT_EQ(requestWordsList(), "AT [type], TO [type], ?, H, I");
  EXPECT_EQ(leaveWordsList(), "B, BYE, Q or QUIT");
  EXPECT_EQ(bbsCommandPrefix(), "WP");
}

// An accepted call sign comes back in capitals without its SSID: "q1abc-0" gives "Q1ABC". Nine
// characters pass and ten do not; an SSID of three digits, as in "Q1ABC-123", is refused. Refusal
// is an empty optional, not a shortened call sign.
TEST(RequestWordsTest, CallSignsAreLettersAndDigitsWithAnOptionalSsid) {
  struct Case {
    const char* given;
    std::optional<Text> callSign;
  } cases[] = {
      {"Q1ABC", "Q1ABC"},
      {"q1abc-0", "Q1ABC"},
      {"Q1ABC-15", "Q1ABC"},
      {"NOCALL", "NOCALL"},
      {"Q9ABCDEFG", "Q9ABCDEFG"},
      {"Q9ABCDEFGH", {}},
      {"", {}},
      {"-1", {}},
      {"Q1ABC-", {}},
      {"Q1ABC-123", {}},
      {"Q1ABC-X", {}},
      {"Q1ABC-1-2", {}},
      {"Q1 ABC", {}},
      {"Q1ABC>", {}},
      {"<Q1ABC", {}},
      {"Q1ABC;rm", {}},
      {"Q1ABC\r", {}},
      {"Q1/ABC", {}},
      {"Q1ABC\xC4", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(callSignOf(c.given), c.callSign);
  }
}

// The line built for a request scans back, through korvan's own scans, into
// exactly the reply name, call sign, command word and argument it was made
// of, whatever the words.
TEST(RequestWordsTest, RequestLinesScanBackIntoTheirFields) {
  const Request requests[] = {{"AT", "U"}, {"TO", ""},  {"AT", "?"},
                              {"AT", "H"}, {"AT", "I"}, {"TO", "7"}};
  for (const Request& request : requests) {
    Text line = requestLineFor("K123N4", "Q1ABC", request);
    SCOPED_TRACE(line);
    RequestFields fields = scanRequestLine(readRequestLine(line));
    EXPECT_TRUE(fields.answerable);
    // The line carries the bare name K123N4; the extension appears when the line is scanned.
    EXPECT_EQ(fields.replyFileName, "K123N4.OUT");
    EXPECT_EQ(fields.callSign, "Q1ABC");
    EXPECT_EQ(fields.commandWord, request.commandWord);
    EXPECT_EQ(fields.argument, request.argument);
  }
  EXPECT_EQ(requestLineFor("K1N1", "Q1ABC", {"AT", "U"}),
            "@K1N1 <Q1ABC> *AT U");
  // An empty argument adds no blank after the command word.
  EXPECT_EQ(requestLineFor("K1N1", "Q1ABC", {"TO", ""}), "@K1N1 <Q1ABC> *TO");
}

TEST(RequestWordsTest, ReplyNamesAreNewForEveryRequestAndEveryProcess) {
  // The N between process number and count keeps names apart: without it, process 123 at its 41st
  // request and process 1234 at its first would both give K12341.
  ReplyNames first(123), second(1234);
  EXPECT_EQ(first.next(), "K123N1");
  EXPECT_EQ(first.next(), "K123N2");
  EXPECT_EQ(second.next(), "K1234N1");
}

}  // namespace
}  // namespace korvan
