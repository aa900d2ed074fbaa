/*
 * Holds the words a user may type in one table and derives both the reading and the telling from
 * it. splitWords cuts a line, readUserWords looks up the roles and yields a request, a leave or
 * nothing, and requestLineFor writes a request out for korvan. The hint and the word lists walk
 * the same table, so a word added there is understood and named together; its order is the order
 * users see.
 */
#include "adapters/request_words.h"

#include <vector>

#include "common/text.h"

namespace korvan {
namespace {

// CR and LF are separators too, so a line end left on the text never becomes part of a word.
constexpr std::string_view kSeparators = " \t\r\n";

// Every word a user may type, in the order the hint and help name them.
constexpr UserWord kUserWords[] = {
    {"AT", WordRole::kCommand, "AT [type]"},
    {"TO", WordRole::kCommand, "TO [type]"},
    {"?", WordRole::kAskedOfAt, "? for help"},
    {"H", WordRole::kAskedOfAt, ""},
    {"I", WordRole::kAskedOfAt, "I for information"},
    {"B", WordRole::kLeave, "B to leave"},
    {"BYE", WordRole::kLeave, ""},
    {"Q", WordRole::kLeave, ""},
    {"QUIT", WordRole::kLeave, ""},
    {"WP", WordRole::kPrefix, ""},
};

constexpr std::string_view kHintStart = "Korvan white pages: ";

// Compares exactly, so the caller has to pass the word in upper case.
std::optional<WordRole> roleOf(std::string_view upperWord) {
  for (const UserWord& word : kUserWords) {
    if (word.word == upperWord) return word.role;
  }
  return std::nullopt;
}

// The words of a role as a list: "B, BYE, Q or QUIT", or with commas only.
Text listOf(WordRole role, bool commandsWithType, std::string_view last) {
  // The separator last stands only before the final word; a role with a single word gets none.
  std::vector<Text> words;
  for (const UserWord& word : kUserWords) {
    if (word.role != role) continue;
    words.emplace_back(word.word);
    if (commandsWithType) words.back() += " [type]";
  }
  Text list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) list += i + 1 == words.size() ? last : ", ";
    list += words[i];
  }
  return list;
}

// A record type is one letter or digit; "?" asks for the help.
bool isArgument(std::string_view word) {
  return word.size() == 1 && (isAsciiLetterOrDigit(word[0]) || word[0] == '?');
}

// The argument is raised to upper case here, while commandWord must come in that way.
UserWords request(std::string_view commandWord, std::string_view argument) {
  return {WordsMeaning::kRequest,
          Request{Text(commandWord), upperCase(argument)}};
}

}  // namespace

std::span<const UserWord> userWordTable() { return kUserWords; }

// The words are views into text and hold only while it lives. Runs of separators count as one, and
// a text of nothing else gives no words.
std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = text.find_first_not_of(kSeparators);
  while (start != std::string_view::npos) {
    std::size_t end = text.find_first_of(kSeparators, start);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(kSeparators, end);
  }
  return words;
}

// Accepts a line only when all of it fits: "wp at u" skips the prefix and gives AT with argument
// U, while "AT U X" and "AT UU" ask for nothing, so ordinary prose that starts with a command word
// is not taken for a request. A leaving word counts whatever follows it.
UserWords readUserWords(const std::vector<std::string_view>& words) {
  std::size_t first = 0;
  // The prefix is skipped only when a word follows; "WP" alone stays and ends as a line that asks
  // for nothing.
  if (words.size() > 1 && roleOf(upperCase(words[0])) == WordRole::kPrefix) {
    first = 1;
  }
  if (words.size() == first) return {};
  Text word = upperCase(words[first]);
  std::size_t rest = words.size() - first - 1;
  // A word outside the table is handled like a stray prefix: no request.
  switch (roleOf(word).value_or(WordRole::kPrefix)) {
    case WordRole::kLeave:
      return {WordsMeaning::kLeave, {}};
    case WordRole::kCommand:
      if (rest == 0) return request(word, "");
      if (rest == 1 && isArgument(words[first + 1])) {
        return request(word, words[first + 1]);
      }
      return {};
    case WordRole::kAskedOfAt:
      // These words become the argument of AT: "?" alone gives the same request as "AT ?".
      if (rest == 0) return request("AT", word);
      return {};
    case WordRole::kPrefix:
      return {};
  }
  return {};
}

UserWords readUserWords(std::string_view line) {
  return readUserWords(splitWords(line));
}

std::optional<Text> callSignOf(std::string_view callSsid) {
  std::string_view call = callSsid.substr(0, callSsid.find('-'));
  // The part before the first "-" is shorter only when there is a "-". What follows must be one or
  // two digits, so "N0CALL-" and "N0CALL-123" are both refused.
  if (call.size() < callSsid.size()) {
    std::string_view ssid = callSsid.substr(call.size() + 1);
    if (ssid.empty() || ssid.size() > 2) return std::nullopt;
    for (char c : ssid) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  if (call.empty() || call.size() > kLongestCallSign) return std::nullopt;
  for (char c : call) {
    if (!isAsciiLetterOrDigit(c)) return std::nullopt;
  }
  return upperCase(call);
}

// For the reply name R1, the call N0CALL and the request AT U the line is "@R1 <N0CALL> *AT U",
// with no blank after the star.
Text requestLineFor(std::string_view replyName, std::string_view callSign,
                    const Request& request) {
  Text line = "@";
  line.append(replyName).append(" <").append(callSign).append("> *");
  return line + requestWords(request);
}

Text hintText(Conversation conversation) {
  Text hint(kHintStart);
  for (const UserWord& word : kUserWords) {
    // An empty hint marks a word that is understood but not advertised, such as H or QUIT.
    if (word.hint.empty()) continue;
    if (word.role == WordRole::kLeave && conversation == Conversation::kNo) {
      continue;
    }
    if (hint.size() > kHintStart.size()) hint += ", ";
    hint += word.hint;
  }
  return hint;
}

// Gives "AT [type], TO [type], ?, H, I".
Text requestWordsList() {
  return listOf(WordRole::kCommand, true, ", ") + ", " +
         listOf(WordRole::kAskedOfAt, false, ", ");
}

Text leaveWordsList() { return listOf(WordRole::kLeave, false, " or "); }

std::string_view bbsCommandPrefix() {
  for (const UserWord& word : kUserWords) {
    if (word.role == WordRole::kPrefix) return word.word;
  }
  return {};
}

Text requestWords(const Request& request) {
  Text words = request.commandWord;
  // The blank goes in only with an argument, so a bare command has none trailing.
  if (!request.argument.empty()) words += kBlank + request.argument;
  return words;
}

}  // namespace korvan
