/*
 * Walks the text once, character by character, and hands visit a view of it after every
 * kSettingsPerPiece settings ended, then whatever is left. Strings, comments and blanks are
 * skipped whole, so only the characters that reach significant can change the nesting depth or end
 * a setting. The first trouble, from visit or from an "@", ends the walk.
 */
#include "importers/libconfig_pieces.h"

#include <algorithm>
#include <string>

namespace korvan {
namespace {

class PieceCutter {
 public:
  PieceCutter(std::string_view text,
              const std::function<Status(const LibconfigPiece&)>& visit)
      : text_(text), visit_(visit) {}

  Status cut() {
    while (at_ < text_.size() && status_.isOk()) step();
    // What follows the last full piece goes out as a piece too, even if it is only blanks,
    // comments or an unended setting.
    if (status_.isOk() && start_ < text_.size()) {
      status_ = visit_({text_.substr(start_), startLine_});
    }
    return status_;
  }

 private:
  char peek(std::size_t ahead) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }

  // Moves to the given place, counting the lines passed.
  void skipTo(std::size_t place) {
    // Callers pass npos or a place beyond the end when a string or comment is never closed; both
    // come to mean the end of the text.
    place = std::min(place, text_.size());
    line_ += static_cast<int>(
        std::count(text_.begin() + static_cast<std::ptrdiff_t>(at_),
                   text_.begin() + static_cast<std::ptrdiff_t>(place), '\n'));
    at_ = place;
  }

  void skipString() {
    // A backslash takes the next character with it, so an escaped quote does not end the string.
    std::size_t i = at_ + 1;
    while (i < text_.size() && text_[i] != '"') i += text_[i] == '\\' ? 2 : 1;
    skipTo(i + 1);
  }

  void step() {
    char c = text_[at_];
    if (c == '"') return skipString();
    if (c == '#' || (c == '/' && peek(1) == '/')) {
      return skipTo(text_.find('\n', at_));
    }
    if (c == '/' && peek(1) == '*') {
      std::size_t end = text_.find("*/", at_ + 2);
      return skipTo(end == std::string_view::npos ? end : end + 2);
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' ||
        c == '\v') {
      return skipTo(at_ + 1);
    }
    significant(c);
  }

  void significant(char c) {
    if (c == '@') {
      status_ = Status::trouble("line " + std::to_string(line_) +
                                ": it holds an @include, which is not "
                                "followed");
      return;
    }
    bool terminator = c == ';' || c == ',';
    // After a closing bracket at the top the setting's end waits for the next significant
    // character. In "a = {};" the ";" still joins that setting; in "a = {} b = 1;" the setting
    // ends just before "b", which is then handled as usual.
    if (valueClosed_) {
      valueClosed_ = false;
      if (terminator) {
        ++at_;
        return settingEnded();
      }
      settingEnded();
    }
    if (c == '{' || c == '[' || c == '(') {
      ++depth_;
    } else if (c == '}' || c == ']' || c == ')') {
      // A stray closing bracket at the top leaves the depth at 0, so later settings are still seen
      // as top-level.
      if (depth_ > 0) --depth_;
      valueClosed_ = depth_ == 0;
    } else if (terminator && depth_ == 0) {
      ++at_;
      return settingEnded();
    }
    // No line end gets here, since step skips those through skipTo, so line_ stays right without a
    // count.
    ++at_;
  }

  // A top-level setting ends where the cutter is.
  void settingEnded() {
    if (++settings_ < kSettingsPerPiece) return;
    status_ = visit_({text_.substr(start_, at_ - start_), startLine_});
    start_ = at_;
    startLine_ = line_;
    settings_ = 0;
  }

  std::string_view text_;
  // A reference, so the function must outlive the cutter; forEachLibconfigPiece uses both within
  // one call.
  const std::function<Status(const LibconfigPiece&)>& visit_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::size_t start_ = 0;
  int startLine_ = 1;
  int depth_ = 0;
  std::size_t settings_ = 0;
  bool valueClosed_ = false;      // a group, array or list closed at the top
  Status status_ = Status::ok();  // trouble stops the cutting
};

}  // namespace

Status forEachLibconfigPiece(
    std::string_view text,
    const std::function<Status(const LibconfigPiece&)>& visit) {
  return PieceCutter(text, visit).cut();
}

}  // namespace korvan
