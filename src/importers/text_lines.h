// Reads a text file line by line in blocks: memory stays one block and the
// longest line. Lines end with LF; a CR before it is dropped. A file that
// holds a control byte other than tab, form feed, CR, LF, escape and Ctrl-Z
// is taken for a binary file and refused.
#ifndef KORVAN_IMPORTERS_TEXT_LINES_H_
#define KORVAN_IMPORTERS_TEXT_LINES_H_

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace korvan {

class TextLines {
 public:
  explicit TextLines(std::istream& in);

  // The next line, valid until the next call; false at the end of the file.
  // Raises ImportError at a binary byte.
  bool next(std::string_view& line);
  // The line last given, counted from 1.
  std::size_t lineNumber() const { return lineNumber_; }

 private:
  bool fill();

  std::istream& in_;
  std::string buffer_;
  std::size_t start_ = 0;  // where the next line begins in buffer_
  std::size_t lineNumber_ = 0;
  bool atEnd_ = false;
};

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_TEXT_LINES_H_
