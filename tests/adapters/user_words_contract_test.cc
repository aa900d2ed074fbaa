// The contract of every word of the table (userWordTable) with each adapter
// a user types it to: korvan-pg, korvan-session and korvan-mail do what the
// words mean. The expectation is a switch over the meaning without default,
// so a new meaning does not compile here either until it is said what each
// adapter does with it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

#include "adapters/adapter_doubles.h"
#include "adapters/fbb_mail.h"
#include "adapters/mail_server.h"
#include "adapters/pg_program.h"
#include "adapters/request_words.h"
#include "adapters/session.h"

namespace korvan {
namespace {

using testing::FakeAdapterHost;
using testing::KeptMailDrop;
using testing::ScriptedAnswerer;
using testing::ScriptedConnection;

// The lines a user may type with the word: as the table has it, in lower
// case, and after the BBS command's prefix.
std::vector<Text> linesWith(const UserWord& word) {
  Text lower(word.word);
  for (char& c : lower) c = lowerCaseByte(c);
  return {Text(word.word), lower,
          Text(bbsCommandPrefix()) + " " + Text(word.word)};
}

const Text kCallSign = "Q1ABC";

// What the scripted answerer replies to the request.
Text replyTo(const Request& request) {
  return kCallSign + " " + requestWords(request) + "\r\n";
}

std::vector<ScriptedAnswerer::Asked> askedFor(const UserWords& words) {
  if (words.meaning != WordsMeaning::kRequest) return {};
  return {{kCallSign, words.request}};
}

// The host gives the words as the program's arguments, one each.
void expectPg(const Text& line, const UserWords& words) {
  ScriptedAnswerer answerer;
  std::ostringstream out, errors;
  PgCall call{kCallSign, 1, {}};
  for (std::string_view word : splitWords(line)) call.words.emplace_back(word);
  int exit = answerPgCall(call, answerer, out, errors);
  EXPECT_EQ(answerer.asked, askedFor(words));
  switch (words.meaning) {
    case WordsMeaning::kRequest:
      EXPECT_EQ(exit, kPgCallAgain);
      EXPECT_EQ(out.str(), replyTo(words.request));
      break;
    case WordsMeaning::kLeave:
      EXPECT_EQ(exit, kPgDone);
      EXPECT_EQ(out.str(), "");
      break;
    case WordsMeaning::kNoRequest:  // a conversation ends on them
      EXPECT_EQ(exit, kPgDone);
      EXPECT_EQ(out.str(), hintText(Conversation::kNo) + "\r\n");
      break;
  }
}

void expectSession(const Text& line, const UserWords& words) {
  ScriptedConnection connection;
  connection.arrivals = {kCallSign + "\r\n", line + "\r\n"};
  ScriptedAnswerer answerer;
  std::ostringstream errors;
  SessionEnd end = runSession(connection, answerer, {}, errors);
  EXPECT_EQ(answerer.asked, askedFor(words));
  Text hintLine = hintText(Conversation::kYes) + "\r\n";
  switch (words.meaning) {
    case WordsMeaning::kRequest:
      EXPECT_EQ(end, SessionEnd::kEndOfInput);
      EXPECT_EQ(connection.sent, hintLine + replyTo(words.request));
      break;
    case WordsMeaning::kLeave:
      EXPECT_EQ(end, SessionEnd::kLeft);
      EXPECT_EQ(connection.sent, hintLine);
      break;
    case WordsMeaning::kNoRequest:
      EXPECT_EQ(end, SessionEnd::kEndOfInput);
      EXPECT_EQ(connection.sent, hintLine + hintLine);
      break;
  }
}

void expectMail(const Text& line, const UserWords& words) {
  constexpr const char* kServerFile = "/fbb/data/l_serv01.in";
  FakeAdapterHost host;
  host.files[kServerFile] =
      "SP KORVAN < " + kCallSign + "\n" + line + "\nnothing more\r\n\r\n/EX\n";
  ScriptedAnswerer answerer;
  KeptMailDrop drop;
  std::ostringstream errors;
  EXPECT_EQ(
      answerServerFile(kServerFile, "/bbs", {host, answerer, drop, errors}),
      kMailAnswered);
  EXPECT_EQ(answerer.asked, askedFor(words));
  Text hint =
      replyMessage(kCallSign, kHintTitle, hintText(Conversation::kNo) + "\r\n");
  switch (words.meaning) {
    case WordsMeaning::kRequest:
      EXPECT_EQ(drop.posted, std::vector<Text>{replyMessage(
                                 kCallSign, replyTitle(words.request),
                                 replyTo(words.request))});
      break;
    case WordsMeaning::kLeave:  // no conversation to leave
    case WordsMeaning::kNoRequest:
      EXPECT_EQ(drop.posted, std::vector<Text>{hint});
      break;
  }
}

TEST(UserWordsContractTest, EveryWordOfTheTableDoesWhatItMeansInEveryAdapter) {
  for (const UserWord& word : userWordTable()) {
    for (const Text& line : linesWith(word)) {
      SCOPED_TRACE(line);
      UserWords words = readUserWords(line);
      expectPg(line, words);
      expectSession(line, words);
      expectMail(line, words);
    }
  }
}

// So that the contract above meets every branch of each adapter.
TEST(UserWordsContractTest, TheTablesLinesMeanEveryMeaning) {
  std::set<WordsMeaning> meanings;
  for (const UserWord& word : userWordTable()) {
    for (const Text& line : linesWith(word)) {
      meanings.insert(readUserWords(line).meaning);
    }
  }
  EXPECT_EQ(meanings, (std::set<WordsMeaning>{WordsMeaning::kRequest,
                                              WordsMeaning::kLeave,
                                              WordsMeaning::kNoRequest}));
}

}  // namespace
}  // namespace korvan
