// The request line that the host BBS hands over, and the four scans that
// split it into the reply-file name, the call sign, the command word and the
// argument. The scans share one position: each starts where the one before
// it stopped, so the fields must stand in that order.
#ifndef KORVAN_DRIVER_REQUEST_LINE_H_
#define KORVAN_DRIVER_REQUEST_LINE_H_

#include <cstddef>
#include <string_view>

#include "common/text.h"

namespace korvan {

// The command-line tail as the request line: leading blanks skipped, cut at
// the first CR or NUL, letters upper-cased. Raises 14 past the text limit.
Text readRequestLine(std::string_view tail);

class RequestScanner {
 public:
  explicit RequestScanner(std::string_view requestLine);

  // Each scan walks the shared position forward and returns what it took.
  Text scanReplyName();
  Text scanCallSign();
  Text scanCommandWord();
  Text scanArgument();

  // The position of the next character to look at, 1-based.
  std::size_t position() const { return position_; }

 private:
  bool atLineEnd() const { return position_ > line_.size(); }
  char current() const { return line_[position_ - 1]; }

  std::string_view line_;
  std::size_t position_ = 1;
};

// The reply-file name for a scanned name: trailing blanks removed, ".OUT"
// appended, and "LO.OUT" when nothing is left of the name. Raises 14 when
// the name would pass the text limit.
Text replyFileNameFor(std::string_view scannedName);

struct RequestFields {
  Text replyFileName;
  Text callSign;
  Text commandWord;  // trailing blanks removed
  Text argument;     // trailing blanks removed
  // False when the line lacks "*" or "@": the run then ends quietly.
  bool answerable = false;
};

// All four scans, in their order, as the run cycle performs them.
RequestFields scanRequestLine(std::string_view requestLine);

}  // namespace korvan

#endif  // KORVAN_DRIVER_REQUEST_LINE_H_
