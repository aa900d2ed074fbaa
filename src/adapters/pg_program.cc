/*
 * Runs one call of a PG program, which keeps no state of its own between a user's lines: the level
 * the host passes in and the exit code handed back carry the conversation. readPgCall turns the
 * arguments into a PgCall, and answerPgCall reads its words and sends a listing, the hint or
 * nothing. Arguments that readPgCall refuses are for refusePgArguments.
 */
#include "adapters/pg_program.h"

#include "adapters/adapter_log.h"
#include "adapters/adapter_program.h"
#include "adapters/request_words.h"
#include "common/number_text.h"

namespace korvan {
namespace {

constexpr std::string_view kPgName = "korvan-pg";
constexpr std::size_t kFixedArguments = 4;

// FBB counts the levels of a conversation from 0; nine digits are more
// than any conversation reaches.
constexpr std::size_t kLevelDigits = 9;

// Flushed with each reply, so that nothing waits in the stream's buffer when the program ends.
void send(std::ostream& out, const Text& bytes, PgOutput output) {
  Text sent = withLineEnds(bytes, output.lineEnds);
  out << (output.ffDoubled ? telnetEscaped(sent) : sent) << std::flush;
}

// The hint, for words that ask for nothing. Each line of a conversation
// reaches the host's shell before it reaches us: only the user who typed the
// program's name alone is kept in one.
int answerWithHint(const PgCall& call, std::ostream& out, PgOutput output) {
  // Level 0 without words is the one case that opens a conversation; an empty line at level 1 has
  // no words either, but ends it.
  bool opening = call.level == 0 && call.words.empty();
  send(out,
       hintText(opening ? Conversation::kYes : Conversation::kNo) +
           Text(kLineEnd),
       output);
  return opening ? kPgCallAgain : kPgDone;
}

}  // namespace

StatusOr<PgCall> readPgCall(const std::vector<std::string_view>& arguments) {
  // FLAGS and RECORD must be there to keep the words in their place, though their values are not
  // read.
  if (arguments.size() < kFixedArguments) {
    return Status::trouble(
        "expected CALL-SSID LEVEL FLAGS RECORD [WORD...], as FBB and BPQ give "
        "them");
  }
  PgCall call;
  std::optional<Text> callSign = callSignOf(arguments[0]);
  if (!callSign) {
    return Status::trouble("not a call sign: " +
                           Text(arguments[0].substr(0, 40)));
  }
  call.callSign = *callSign;
  std::optional<std::uint64_t> level =
      wholeNumberFromText(arguments[1], kLevelDigits);
  // Nine digits reach 999999999 at most, which fits an unsigned long even where that has 32 bits.
  if (!level) {
    return Status::trouble("not a level: " + Text(arguments[1].substr(0, 40)));
  }
  call.level = *level;
  for (std::size_t i = kFixedArguments; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (call.level > 0 && i + 1 == arguments.size() && !argument.empty() &&
        argument.back() == kCarriageReturn) {
      argument.remove_suffix(1);
    }
    // One argument may hold several words, or none: "AT U" given as a single argument becomes AT
    // and U.
    for (std::string_view word : splitWords(argument))
      call.words.emplace_back(word);
  }
  return call;
}

int answerPgCall(const PgCall& call, Answerer& answerer, std::ostream& out,
                 std::ostream& errors, PgOutput output) {
  std::vector<std::string_view> words(call.words.begin(), call.words.end());
  UserWords meaning = readUserWords(words);
  switch (meaning.meaning) {
    case WordsMeaning::kLeave:
      // Leaving sends nothing; the host's prompt is the user's answer.
      return kPgDone;
    case WordsMeaning::kNoRequest:
      return answerWithHint(call, out, output);
    case WordsMeaning::kRequest:
      break;
  }
  Answer answer = answerer.answer(call.callSign, meaning.request);
  if (!answer.isOk()) {
    writeLogLine(errors, kPgName, call.callSign, answer.status().words());
    send(out, Text(kUnavailable) + Text(kLineEnd), output);
    return kPgDone;
  }
  send(out, answer.value(), output);
  // "AT U" typed after the program's name gets its listing and exit code 0; the same line at level
  // 1 gets the listing and 1, so the user's next line comes here too.
  return call.level == 0 ? kPgDone : kPgCallAgain;
}

// Ends with kPgDone although the call failed, since FBB would disconnect the user on a code of 2
// or more.
int refusePgArguments(std::string_view problem, std::ostream& out,
                      std::ostream& errors) {
  writeLogLine(errors, kPgName, "", problem);
  errors << usageOf(pgProgram());
  out << kUnavailable << kLineEnd << std::flush;
  return kPgDone;
}

}  // namespace korvan
