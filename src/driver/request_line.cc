#include "driver/request_line.h"

namespace korvan {
namespace {

constexpr std::string_view kReplySuffix = ".OUT";
constexpr std::string_view kDefaultReplyName = "LO.OUT";

bool contains(std::string_view line, char c) {
  return line.find(c) != std::string_view::npos;
}

}  // namespace

Text readRequestLine(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(kBlank);
  if (start == std::string_view::npos) return {};
  std::string_view line = tail.substr(start);
  line = line.substr(0, line.find_first_of(std::string_view("\r\0", 2)));
  checkTextLimit(line.size());
  return upperCase(line);
}

RequestScanner::RequestScanner(std::string_view requestLine)
    : line_(requestLine) {}

// Each scan looks at one character at a time with a state that starts anew
// for every scan. The tests for a character are made in the order written,
// and that order decides which marker characters are taken. A scan that
// stops leaves the position on the character that stopped it; one that runs
// off the end of the line leaves nothing for the scans after it.

Text RequestScanner::scanReplyName() {
  enum class State { kBeforeAt, kAtSeen, kTakingName };
  Text name;
  for (State s = State::kBeforeAt; !atLineEnd(); ++position_) {
    char c = current();
    // A second "@" is dropped and the name goes on after it.
    if (c == '@') s = State::kAtSeen;
    if (s == State::kTakingName) name += c;
    if (s == State::kAtSeen) s = State::kTakingName;
    // The first blank of the line stops the scan, "@" or not: the "@" field
    // has to be the first word. The blank itself is taken when the name is.
    if (c == kBlank) break;
  }
  return name;
}

Text RequestScanner::scanCallSign() {
  enum class State { kBeforeLess, kLessSeen, kTakingCall };
  Text callSign;
  for (State s = State::kBeforeLess; !atLineEnd(); ++position_) {
    char c = current();
    if (s == State::kLessSeen) s = State::kTakingCall;
    // A "<" inside the call sign is dropped, and the character after it is
    // taken as if the call sign began there.
    if (c == '<') s = State::kLessSeen;
    // A ">" stops the scan even before any "<": the call sign is then empty.
    if (c == '>') break;
    if (s == State::kTakingCall) callSign += c;
  }
  return callSign;
}

Text RequestScanner::scanCommandWord() {
  enum class State { kBeforeStar, kFirstCharacter, kTakingWord };
  Text word;
  for (State s = State::kBeforeStar; !atLineEnd(); ++position_) {
    char c = current();
    // Every "*" is dropped and makes the next character the first again; a
    // "*" with nothing after it leaves the word empty.
    if (c == '*') {
      s = State::kFirstCharacter;
      continue;
    }
    // The first character is taken even when it is a blank, and does not
    // stop the scan; a later blank is taken and stops it.
    if (s != State::kBeforeStar) word += c;
    if (s == State::kTakingWord && c == kBlank) break;
    if (s == State::kFirstCharacter) s = State::kTakingWord;
  }
  return word;
}

Text RequestScanner::scanArgument() {
  enum class State { kBeforeArgument, kTakeThis, kTakingArgument };
  Text argument;
  for (State s = State::kBeforeArgument; !atLineEnd(); ++position_) {
    unsigned char c = static_cast<unsigned char>(current());
    // Only a character above the blank is ever taken: control characters
    // before the argument are skipped and those inside it dropped (a tab in
    // "U<tab>X" gives "UX"); a blank after the first character stops it.
    if (c > static_cast<unsigned char>(kBlank)) s = State::kTakeThis;
    if (s == State::kTakeThis) argument += static_cast<char>(c);
    if (s == State::kTakingArgument && c == kBlank) break;
    if (s == State::kTakeThis) s = State::kTakingArgument;
  }
  return argument;
}

Text replyFileNameFor(std::string_view scannedName) {
  Text name = trimRight(scannedName);
  checkTextLimit(name.size() + kReplySuffix.size());
  name += kReplySuffix;
  return name == kReplySuffix ? Text(kDefaultReplyName) : name;
}

RequestFields scanRequestLine(std::string_view requestLine) {
  RequestFields fields;
  RequestScanner scanner(requestLine);
  fields.replyFileName = replyFileNameFor(scanner.scanReplyName());
  fields.answerable = contains(requestLine, '*') && contains(requestLine, '@');
  if (!fields.answerable) return fields;
  if (contains(requestLine, '<')) fields.callSign = scanner.scanCallSign();
  fields.commandWord = trimRight(scanner.scanCommandWord());
  fields.argument = trimRight(scanner.scanArgument());
  return fields;
}

}  // namespace korvan
