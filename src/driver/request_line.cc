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

Text RequestScanner::scanReplyName() {
  Text name;
  for (int s = 0; !atLineEnd(); ++position_) {
    char c = current();
    if (c == '@') s = 1;
    if (s == 2) name += c;
    if (s == 1) s = 2;
    if (c == kBlank) break;
  }
  return name;
}

Text RequestScanner::scanCallSign() {
  Text callSign;
  for (int s = 0; !atLineEnd(); ++position_) {
    char c = current();
    if (s == 1) s = 2;
    if (c == '<') s = 1;
    if (c == '>') break;
    if (s == 2) callSign += c;
  }
  return callSign;
}

Text RequestScanner::scanCommandWord() {
  Text word;
  for (int s = 0; !atLineEnd(); ++position_) {
    char c = current();
    if (c == '*') {
      s = 1;
      continue;
    }
    if (s > 0) word += c;
    if (s == 2 && c == kBlank) break;
    if (s == 1) s = 2;
  }
  return word;
}

Text RequestScanner::scanArgument() {
  Text argument;
  for (int s = 0; !atLineEnd(); ++position_) {
    unsigned char c = static_cast<unsigned char>(current());
    if (c > static_cast<unsigned char>(kBlank)) s = 1;
    if (s == 1) argument += static_cast<char>(c);
    if (s == 2 && c == kBlank) break;
    if (s == 1) s = 2;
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
