#include "adapters/fbb_mail.h"

#include <vector>

namespace korvan {
namespace {

// The file's lines, each without its LF or CR LF.
std::vector<std::string_view> linesOf(std::string_view content) {
  std::vector<std::string_view> lines;
  while (!content.empty()) {
    std::size_t end = content.find(kLineFeed);
    std::string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

bool isEndLine(std::string_view line) { return trim(line) == "/EX"; }

// "SP KORVAN < CALL": the word after "<".
std::optional<Text> senderOf(std::string_view header) {
  std::vector<std::string_view> words = splitWords(header);
  if (words.size() < 2 || upperCase(words[0]) != "SP") return std::nullopt;
  std::size_t arrow = header.find('<');
  if (arrow == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> after = splitWords(header.substr(arrow + 1));
  if (after.empty()) return std::nullopt;
  return callSignOf(after[0]);
}

std::optional<Request> requestIn(std::string_view line) {
  UserWords words = readUserWords(line);
  if (words.meaning != WordsMeaning::kRequest) return std::nullopt;
  return words.request;
}

}  // namespace

ServerFileReading readServerFile(std::string_view content) {
  std::vector<std::string_view> lines = linesOf(content);
  if (lines.size() < 2) return {std::nullopt, "the file holds no message"};
  std::optional<Text> sender = senderOf(lines[0]);
  if (!sender) {
    return {std::nullopt, "the first line names no sender call sign: " +
                              Text(lines[0].substr(0, 80))};
  }
  ServerMessage message{*sender, requestIn(lines[1])};
  for (std::size_t i = 2; i < lines.size() && !message.request; ++i) {
    if (isEndLine(lines[i])) break;
    message.request = requestIn(lines[i]);
  }
  return {message, {}};
}

Text importPathOf(std::string_view fbbConf) {
  Text path(kDefaultImportPath);
  for (std::string_view line : linesOf(fbbConf)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    Text key = lowerCase(trim(line.substr(0, equals)));
    if (key.compare(0, 4, "impo") != 0) continue;
    Text value = trim(line.substr(equals + 1));
    if (!value.empty()) path = value;
  }
  return path;
}

Text replyMessage(std::string_view callSign, std::string_view title,
                  std::string_view body) {
  Text message = "SP ";
  message.append(callSign).append(" < ").append(kServerName).append(kLineEnd);
  message.append(title).append(kLineEnd).append(body);
  if (!body.empty() && body.back() != kLineFeed) message.append(kLineEnd);
  return message.append("/EX").append(kLineEnd);
}

bool fitsOneMessage(std::string_view body) {
  if (body.find(kCtrlZ) != std::string_view::npos) return false;
  for (std::string_view line : linesOf(body)) {
    if (upperCase(line.substr(0, 3)) == "/EX") return false;
  }
  return true;
}

Text replyTitle(const Request& request) {
  return "Korvan: " + requestWords(request);
}

}  // namespace korvan
