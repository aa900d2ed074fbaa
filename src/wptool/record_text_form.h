// The text form of white-pages records, as korvan-wp makes files from it and
// dumps files to it: one record a line of name=value fields giving the type,
// the status, both length bytes and both character areas byte for byte, and
// for a part-record at the end of a file how many of its bytes are there.
// Bytes the search never reads are not part of the form; they are 00h.
#ifndef KORVAN_WPTOOL_RECORD_TEXT_FORM_H_
#define KORVAN_WPTOOL_RECORD_TEXT_FORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "whitepages/record_text.h"

namespace korvan {

// One line of the text form, without a line end. Trailing 00h bytes of the
// character areas are left out (reading pads the areas with 00h).
Text formatRecordLine(const RecordImage& image);
// A comment line that describes a file of the given length.
Text dumpHeaderLine(std::string_view fileName, std::uint64_t length);

struct RecordTextProblem {
  std::size_t line;  // counted from 1
  Text message;
};

struct ParsedRecordText {
  std::vector<RecordImage> records;
  std::optional<RecordTextProblem> problem;  // the first malformed line
};

// Reads the text form: lines end with LF (a CR before it is dropped); blank
// lines and lines whose first non-blank byte is '#' are skipped.
ParsedRecordText parseRecordText(std::string_view text);

// The help text that describes the form.
std::string_view recordTextDescription();

}  // namespace korvan

#endif  // KORVAN_WPTOOL_RECORD_TEXT_FORM_H_
