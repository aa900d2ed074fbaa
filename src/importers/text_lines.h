// Reads a text file line by line in blocks: memory stays one block and the
// longest line. A line ends with CR LF, LF or CR alone (packet radio's own
// line end), mixed in one file too; Ctrl-Z at the very end of the file (a
// DOS end of file) is dropped. A line may hold a stray control byte (BEL,
// ESC, a Ctrl-Z inside a forwarded message): the reader leaves that line
// out and names it. A file of which more than one byte in 16 is a control
// byte that text does not carry (00h, 01h, ..., 7Fh; not tab, CR, LF, form
// feed, ESC or Ctrl-Z) is taken for a binary file and refused.
#ifndef KORVAN_IMPORTERS_TEXT_LINES_H_
#define KORVAN_IMPORTERS_TEXT_LINES_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace korvan {

class TextLines {
 public:
  explicit TextLines(std::istream& in);

  // The next line without its line end, valid until the next call; false at
  // the end of the file, and once it cannot be read or is mostly binary.
  bool next(std::string_view& line);
  // Why the file cannot be read as text, once next() gave false; ok at its
  // end.
  const Status& status() const { return status_; }
  // The line last given, counted from 1.
  std::size_t lineNumber() const { return lineNumber_; }
  // Why the line last given cannot be taken as it is, or nothing: "it holds
  // the control byte 07h" for its first control byte other than tab.
  std::optional<std::string> lineProblem() const;

 private:
  bool fill();
  bool lastLine(std::string_view& line);
  void give(std::string_view& line, std::size_t end, std::size_t endLength);

  std::istream& in_;
  std::string buffer_;
  std::size_t start_ = 0;  // where the next line begins in buffer_
  std::size_t lineNumber_ = 0;
  std::string_view line_;  // the line last given
  std::uint64_t bytesRead_ = 0;
  std::uint64_t binaryBytes_ = 0;
  bool atEnd_ = false;
  Status status_ = Status::ok();
};

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_TEXT_LINES_H_
