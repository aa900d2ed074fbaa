#include "adapters/request_words.h"

#include <array>

namespace korvan {
namespace {

constexpr std::string_view kSeparators = " \t\r\n";
constexpr std::array<std::string_view, 4> kLeaveWords = {"B", "BYE", "Q",
                                                         "QUIT"};
constexpr std::array<std::string_view, 3> kAskedOfAt = {"?", "H", "I"};

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9');
}

template <std::size_t N>
bool isOneOf(std::string_view word,
             const std::array<std::string_view, N>& words) {
  for (std::string_view candidate : words) {
    if (word == candidate) return true;
  }
  return false;
}

// A record type is one letter or digit; "?" asks for the help.
bool isArgument(std::string_view word) {
  return word.size() == 1 && (isLetterOrDigit(word[0]) || word[0] == '?');
}

UserWords request(std::string_view commandWord, std::string_view argument) {
  return {WordsMeaning::kRequest,
          Request{Text(commandWord), upperCase(argument)}};
}

}  // namespace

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

UserWords readUserWords(const std::vector<std::string_view>& words) {
  if (words.empty()) return {};
  Text first = upperCase(words[0]);
  if (isOneOf(first, kLeaveWords)) return {WordsMeaning::kLeave, {}};
  if (first == "AT" || first == "TO") {
    if (words.size() == 1) return request(first, "");
    if (words.size() == 2 && isArgument(words[1])) {
      return request(first, words[1]);
    }
    return {};
  }
  if (words.size() == 1 && isOneOf(first, kAskedOfAt)) {
    return request("AT", first);
  }
  return {};
}

UserWords readUserWords(std::string_view line) {
  return readUserWords(splitWords(line));
}

std::optional<Text> callSignOf(std::string_view callSsid) {
  std::string_view call = callSsid.substr(0, callSsid.find('-'));
  if (call.size() < callSsid.size()) {
    std::string_view ssid = callSsid.substr(call.size() + 1);
    if (ssid.empty() || ssid.size() > 2) return std::nullopt;
    for (char c : ssid) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  if (call.empty() || call.size() > kLongestCallSign) return std::nullopt;
  for (char c : call) {
    if (!isLetterOrDigit(c)) return std::nullopt;
  }
  return upperCase(call);
}

Text requestLineFor(std::string_view replyName, std::string_view callSign,
                    const Request& request) {
  Text line = "@";
  line.append(replyName).append(" <").append(callSign).append("> *");
  return line + requestWords(request);
}

Text requestWords(const Request& request) {
  Text words = request.commandWord;
  if (!request.argument.empty()) words += kBlank + request.argument;
  return words;
}

}  // namespace korvan
