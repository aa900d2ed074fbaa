#include "adapters/fbb_mail.h"

#include <algorithm>
#include <iterator>

namespace korvan {
namespace {

constexpr std::string_view kEndWord = "/EX";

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

// Whether the words are what the server file is read for. Mail has no
// conversation to leave: a leaving word asks for nothing.
bool asksMail(const UserWords& words) {
  switch (words.meaning) {
    case WordsMeaning::kRequest:
      return true;
    case WordsMeaning::kLeave:
    case WordsMeaning::kNoRequest:
      return false;
  }
  return false;
}

// FBB reads its import file with fgets into 80 bytes: a line longer than 79
// bytes comes in pieces, and each piece is tested as the start of a line.
// On Linux it then drops every CR and what follows a Ctrl-Z in the piece;
// a NUL ends the piece's text (what follows it, to the line end, is lost).
constexpr std::size_t kFbbPieceBytes = 79;

struct ControlByteText {
  char byte;
  std::string_view text;
};
// The bytes FBB acts on inside a line, each sent in its caret form.
constexpr ControlByteText kControlBytesAsText[] = {
    {'\0', "^@"},
    {kCarriageReturn, "^M"},
    {kCtrlZ, "^Z"},
};

bool beginsWithAnyCase(std::string_view text, std::string_view word) {
  return upperCase(text.substr(0, word.size())) == word;
}

// Whether FBB acts on the text at the start of a piece of a line: /EX ends
// the message (and what follows is read as FBB's commands), /AB drops it,
// " go_7+" and " go_te" mark it as binary data, and an R: line at the start
// of the body is taken for a forwarding header (its BID becomes the
// message's, and a BID FBB has seen drops the message).
bool fbbActsOn(std::string_view text, bool bodyStart) {
  return beginsWithAnyCase(text, kEndWord) || beginsWithAnyCase(text, "/AB") ||
         text.starts_with(" go_7+") || text.starts_with(" go_te") ||
         (bodyStart && text.starts_with("R:"));
}

Text withControlBytesAsText(std::string_view content) {
  Text text;
  for (char c : content) {
    const ControlByteText* found = std::find_if(
        std::begin(kControlBytesAsText), std::end(kControlBytesAsText),
        [c](const ControlByteText& control) { return control.byte == c; });
    if (found == std::end(kControlBytesAsText)) {
      text += c;
    } else {
      text += found->text;
    }
  }
  return text;
}

// A line of the body, without its line end, as FBB keeps it as text (see
// bodyLinesKeptAsText).
Text keptAsText(std::string_view content, bool bodyStart) {
  const Text text = withControlBytesAsText(content);
  Text kept;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (kept.size() % kFbbPieceBytes == 0 &&
        fbbActsOn(std::string_view(text).substr(at), bodyStart && at == 0)) {
      kept += kBlank;
    }
    kept += text[at];
  }
  return kept;
}

// Hands each line of the body to take: its bytes without the line end, the
// line end (CR LF, LF, or nothing for a last line without one), and whether
// it is the body's first.
template <typename Take>
void forEachLine(std::string_view body, Take&& take) {
  bool first = true;
  while (!body.empty()) {
    std::size_t end = body.find(kLineFeed);
    std::size_t length = end == std::string_view::npos ? body.size() : end + 1;
    std::string_view line = body.substr(0, length);
    body.remove_prefix(length);
    std::string_view lineEnd;
    if (line.ends_with(kLineEnd)) {
      lineEnd = kLineEnd;
    } else if (line.ends_with(kLineFeed)) {
      lineEnd = line.substr(line.size() - 1);
    }
    take(line.substr(0, line.size() - lineEnd.size()), lineEnd, first);
    first = false;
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
    return sender_.has_value();
  }
  if (lineCount_ > 2 && isEndLine(line)) {
    ended_ = true;
    return false;
  }
  UserWords words = readUserWords(line);
  if (!asksMail(words)) return true;
  words_ = words;
  return false;
}

StatusOr<ServerMessage> ServerFileReader::finish() {
  if (!ended_ && !asksMail(words_)) {
    if (std::optional<Text> last = lines_.rest()) takeLine(*last);
  }
  if (lineCount_ > 0 && !sender_) {
    return Status::trouble("the first line names no sender call sign: " +
                           header_);
  }
  if (lineCount_ < 2) return Status::trouble("the file holds no message");
  return ServerMessage{*sender_, words_};
}

StatusOr<ServerMessage> readServerFile(std::string_view content) {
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
  forEachLine(body, [&message](std::string_view content,
                               std::string_view lineEnd, bool first) {
    message.append(keptAsText(content, first)).append(lineEnd);
  });
  if (!body.empty() && body.back() != kLineFeed) message.append(kLineEnd);
  return message.append(kEndWord).append(kLineEnd);
}

std::size_t bodyLinesKeptAsText(std::string_view body) {
  std::size_t changed = 0;
  forEachLine(
      body, [&changed](std::string_view content, std::string_view, bool first) {
        if (keptAsText(content, first) != content) ++changed;
      });
  return changed;
}

Text replyTitle(const Request& request) {
  return "Korvan: " + requestWords(request);
}

}  // namespace korvan
