/*
 * Turns FBB's byte streams into a sender and a request, or into an import path, and builds the
 * message that goes back. Both readers push their bytes through BoundedLines, which hands each
 * finished line to takeLine. A last line without a line feed waits there until finish or
 * importPath fetches it, so those come after the final take. replyMessage and bodyLinesKeptAsText
 * share one test, so the count agrees with the lines changed.
 */
#include "adapters/fbb_mail.h"

namespace korvan {
namespace {

constexpr std::string_view kEndWord = "/EX";
constexpr std::string_view kCtrlZText = "^Z";

// Blanks around the word are allowed but its case is not: " /EX " ends the file, "/ex" and "/EXIT"
// do not.
bool isEndLine(std::string_view line) { return trim(line) == kEndWord; }

// "SP KORVAN < CALL": the word after "<".
std::optional<Text> senderOf(std::string_view header) {
  std::vector<std::string_view> words = splitWords(header);
  if (words.size() < 2 || upperCase(words[0]) != "SP") return std::nullopt;
  // Searched in the whole line rather than among the words, so "<CALL" and "< CALL" read alike.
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

bool endsFbbsMessage(std::string_view line) {
  return upperCase(line.substr(0, kEndWord.size())) == kEndWord;
}

bool isKeptAsText(std::string_view line) {
  return !endsFbbsMessage(line) && line.find(kCtrlZ) == std::string_view::npos;
}

// The line as FBB keeps it as text (see bodyLinesKeptAsText).
Text keptAsText(std::string_view line) {
  Text kept;
  // One blank is enough, since endsFbbsMessage looks only at the first three characters; "/exit"
  // goes out as " /exit".
  if (endsFbbsMessage(line)) kept += kBlank;
  for (char c : line) {
    if (c == kCtrlZ) {
      kept += kCtrlZText;
    } else {
      kept += c;
    }
  }
  return kept;
}

// Hands each line of the body, with its line end, to take.
template <typename Take>
void forEachLine(std::string_view body, Take&& take) {
  while (!body.empty()) {
    std::size_t end = body.find(kLineFeed);
    // The body "a\nb" is handed over as "a\n" and "b"; the length is at least 1, so the loop
    // always advances.
    std::size_t length = end == std::string_view::npos ? body.size() : end + 1;
    take(body.substr(0, length));
    body.remove_prefix(length);
  }
}

}  // namespace

void BoundedLines::keep(std::string_view part) {
  started_ = started_ || !part.empty();
  // line_ never grows past longest_, so the subtraction cannot wrap: with a limit of 1000 and 990
  // bytes held, a part of 50 adds 10.
  if (line_.size() < longest_) {
    line_.append(part.substr(0, longest_ - line_.size()));
  }
}

Text BoundedLines::completeLine() {
  Text line = std::move(line_);
  // A moved-from string has unspecified contents, so it is emptied before the next line is
  // gathered.
  line_.clear();
  started_ = false;
  if (!line.empty() && line.back() == kCarriageReturn) line.pop_back();
  return line;
}

std::optional<Text> BoundedLines::rest() {
  if (!started_) return std::nullopt;
  return completeLine();
}

bool ServerFileReader::take(std::string_view bytes) {
  return lines_.take(bytes,
                     [this](std::string_view line) { return takeLine(line); });
}

bool ServerFileReader::takeLine(std::string_view line) {
  ++lineCount_;
  if (lineCount_ == 1) {
    header_ = Text(line.substr(0, 80));
    sender_ = senderOf(line);
    // Without a sender the reading stops here, and finish reports the header kept above.
    return sender_.has_value();
  }
  // The second line is the title, so a title of "/EX" does not end the file.
  if (lineCount_ > 2 && isEndLine(line)) {
    ended_ = true;
    return false;
  }
  request_ = requestIn(line);
  // Stopping at the first request keeps a later line from overwriting it.
  return !request_;
}

ServerFileReading ServerFileReader::finish() {
  if (!ended_ && !request_) {
    // For "SP KORVAN < CALL\nAT U" the title has no line feed and reaches takeLine only here.
    if (std::optional<Text> last = lines_.rest()) takeLine(*last);
  }
  // Tested before the line count, so a lone bad first line is reported by its text, and an empty
  // file as holding no message.
  if (lineCount_ > 0 && !sender_) {
    return {std::nullopt,
            "the first line names no sender call sign: " + header_};
  }
  if (lineCount_ < 2) return {std::nullopt, "the file holds no message"};
  return {ServerMessage{*sender_, request_}, {}};
}

ServerFileReading readServerFile(std::string_view content) {
  ServerFileReader reader;
  reader.take(content);
  return reader.finish();
}

bool FbbConfReader::take(std::string_view bytes) {
  taken_ += bytes.size();
  // The total is never reset, so once over the limit every later call fails too; exactly
  // kLongestConf bytes still pass.
  if (taken_ > kLongestConf) return false;
  return lines_.take(bytes,
                     [this](std::string_view line) { return takeLine(line); });
}

bool FbbConfReader::takeLine(std::string_view line) {
  if (line.empty() || line[0] == '#') return true;
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return true;
  Text key = lowerCase(trim(line.substr(0, equals)));
  // A key shorter than four letters, such as "imp", simply compares unequal.
  if (key.compare(0, 4, "impo") != 0) return true;
  Text value = trim(line.substr(equals + 1));
  // "impo =" without a value leaves the path found earlier, or the default, in force.
  if (!value.empty()) path_ = value;
  return true;
}

std::optional<Text> FbbConfReader::importPath() {
  if (taken_ > kLongestConf) return std::nullopt;
  if (std::optional<Text> last = lines_.rest()) takeLine(*last);
  return path_;
}

Text importPathOf(std::string_view fbbConf) {
  FbbConfReader reader;
  reader.take(fbbConf);
  // A file over the limit yields the default path here; only FbbConfReader itself lets a caller
  // tell the two apart.
  return reader.importPath().value_or(Text(kDefaultImportPath));
}

Text replyMessage(std::string_view callSign, std::string_view title,
                  std::string_view body) {
  Text message = "SP ";
  message.append(callSign).append(" < ").append(kServerName).append(kLineEnd);
  message.append(title).append(kLineEnd);
  forEachLine(body, [&message](std::string_view line) {
    message.append(isKeptAsText(line) ? Text(line) : keptAsText(line));
  });
  // An empty body needs no line end, as the title's already puts "/EX" on a line of its own.
  if (!body.empty() && body.back() != kLineFeed) message.append(kLineEnd);
  return message.append(kEndWord).append(kLineEnd);
}

std::size_t bodyLinesKeptAsText(std::string_view body) {
  std::size_t changed = 0;
  forEachLine(body, [&changed](std::string_view line) {
    if (!isKeptAsText(line)) ++changed;
  });
  return changed;
}

Text replyTitle(const Request& request) {
  return "Korvan: " + requestWords(request);
}

}  // namespace korvan
