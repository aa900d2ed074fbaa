/*
 * Reads and writes the text form of records, one line of name=value fields each. parseRecordText
 * splits the text into lines and gives each that is not skipped to a fresh RecordLineReader, which
 * eats the line from the front, stores the values and builds the image in finish. The first
 * problem ends the parse and is returned with a line number. formatRecordLine goes the opposite
 * way, quoting and escaping so that the reader gets the same bytes back. The reader's methods
 * return the text of a problem, or nothing when all went well.
 */
#include "wptool/record_text_form.h"

#include <algorithm>
#include <string>

#include "common/number_text.h"

namespace korvan {
namespace {

// The order must be that of kFieldNames: readField sets given_ by the position in the table, while
// given looks it up by the enumerator's value.
enum class Field { kType, kStatus, kToLength, kTo, kAtLength, kAt, kSize };

struct FieldName {
  Field field;
  std::string_view name;
};

constexpr std::array<FieldName, 7> kFieldNames = {{
    {Field::kType, "type"},
    {Field::kStatus, "status"},
    {Field::kToLength, "to-length"},
    {Field::kTo, "to"},
    {Field::kAtLength, "at-length"},
    {Field::kAt, "at"},
    {Field::kSize, "size"},
}};

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isFieldSeparator(char c) { return c == ' ' || c == '\t'; }

// A quote or backslash does not count as plain, since written bare inside quotes it would end the
// value or start an escape.
bool isPlainByte(char c) {
  return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
}

Text quoted(std::string_view bytes) {
  Text out = "\"";
  for (char c : bytes) {
    if (isPlainByte(c)) {
      out += c;
    } else {
      // Made unsigned before the shift, else a byte from 80h up could give a negative index. The
      // byte 0Ah becomes \x0A, and a quote \x22.
      auto byte = static_cast<std::uint8_t>(c);
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xf];
    }
  }
  return out + "\"";
}

// Bytes of a line echoed in a message, in quotes, its control bytes (which
// would act on a terminal) escaped.
Text shown(std::string_view bytes) {
  return Text("\"").append(escapedForDisplay(bytes)) + "\"";
}

// The area's bytes up to its last byte that is not 00h.
std::string_view withoutTrailingZeros(std::string_view area) {
  // A 00h byte between others stays; only those at the end go, since an area shorter than its
  // width is filled up with them again.
  std::size_t end = area.size();
  while (end > 0 && area[end - 1] == '\0') --end;
  return area.substr(0, end);
}

// Reads the fields of one record line, one value at a time.
class RecordLineReader {
 public:
  // The reader keeps only a view, so the line's bytes must outlive it.
  explicit RecordLineReader(std::string_view line) : rest_(line) {}

  std::optional<Text> read(RecordImage& image);

 private:
  std::optional<Text> readField();
  std::optional<Text> readValue(Text& value);
  std::optional<Text> readEscape(Text& value);
  std::optional<Text> store(Field field, std::string_view name,
                            const Text& value);
  std::optional<Text> finish(RecordImage& image) const;

  std::string_view rest_;
  // Marks the fields already seen, to refuse a second one and to tell in finish whether a length
  // was written.
  std::array<bool, kFieldNames.size()> given_{};
  RecordImage image_;
  // Held apart from image_, at whatever length they came, until finish has checked them against
  // their areas.
  Text toText_;
  Text atText_;
  // Starts as one 00h byte, so that a line without a type passes the one-byte check in finish,
  // while type= with nothing after it is refused.
  Text type_ = Text(1, '\0');
};

std::optional<Text> RecordLineReader::read(RecordImage& image) {
  for (;;) {
    while (!rest_.empty() && isFieldSeparator(rest_.front())) {
      rest_.remove_prefix(1);
    }
    if (rest_.empty()) break;
    if (std::optional<Text> problem = readField()) return problem;
  }
  return finish(image);
}

std::optional<Text> RecordLineReader::readField() {
  std::size_t equals = rest_.find('=');
  // npos is the largest value, so min gives the nearer of blank and tab, or npos with neither. In
  // "type =B" the blank at 4 comes before the sign at 5, and the line is refused.
  std::size_t blank = std::min(rest_.find(' '), rest_.find('\t'));
  if (equals == std::string_view::npos || equals > blank) {
    return "expected name=value, found " +
           shown(rest_.substr(0, std::min(blank, rest_.size())));
  }
  std::string_view name = rest_.substr(0, equals);
  rest_.remove_prefix(equals + 1);
  auto known = std::find_if(kFieldNames.begin(), kFieldNames.end(),
                            [&](const FieldName& f) { return f.name == name; });
  if (known == kFieldNames.end()) {
    return "unknown field " + shown(name);
  }
  std::size_t index = static_cast<std::size_t>(known - kFieldNames.begin());
  if (given_[index]) return "field " + Text(name) + " given twice";
  given_[index] = true;
  Text value;
  if (std::optional<Text> problem = readValue(value)) {
    return problem.value() + " in field " + Text(name);
  }
  return store(known->field, name, value);
}

// A value is a run of bytes up to the next blank or tab, or a quoted text
// that may hold blanks; either may hold the escapes \xHH, \\ and \".
std::optional<Text> RecordLineReader::readValue(Text& value) {
  bool inQuotes = !rest_.empty() && rest_.front() == '"';
  if (inQuotes) rest_.remove_prefix(1);
  for (;;) {
    // The end of the line closes an unquoted value, even an empty one, so to= gives an empty
    // address.
    if (rest_.empty()) {
      if (inQuotes) return Text("missing closing quote");
      return std::nullopt;
    }
    char c = rest_.front();
    if (inQuotes && c == '"') {
      rest_.remove_prefix(1);
      // Without this test to="A"at=B would pass as two fields.
      if (!rest_.empty() && !isFieldSeparator(rest_.front())) {
        return Text("a blank must follow the closing quote");
      }
      return std::nullopt;
    }
    if (!inQuotes && isFieldSeparator(c)) return std::nullopt;
    if (!inQuotes && c == '"') return Text("a quote inside an unquoted value");
    if (c == '\\') {
      // readEscape takes the whole escape off rest_, so an escaped quote is not seen as the
      // closing one.
      if (std::optional<Text> problem = readEscape(value)) return problem;
      continue;
    }
    value += c;
    rest_.remove_prefix(1);
  }
}

std::optional<Text> RecordLineReader::readEscape(Text& value) {
  // The front byte is a backslash here. The length is tested before the bytes behind it are looked
  // at, as the line may end within the escape. For \x4A the value is 4 * 16 + 10 = 74.
  if (rest_.size() >= 2 && (rest_[1] == '\\' || rest_[1] == '"')) {
    value += rest_[1];
    rest_.remove_prefix(2);
    return std::nullopt;
  }
  if (rest_.size() >= 4 && rest_[1] == 'x' && hexDigitValue(rest_[2]) >= 0 &&
      hexDigitValue(rest_[3]) >= 0) {
    value += static_cast<char>(hexDigitValue(rest_[2]) * 16 +
                               hexDigitValue(rest_[3]));
    rest_.remove_prefix(4);
    return std::nullopt;
  }
  return "bad escape " + shown(rest_.substr(0, 4)) +
         " (use \\xHH, \\\\ or \\\")";
}

std::optional<Text> RecordLineReader::store(Field field, std::string_view name,
                                            const Text& value) {
  if (field == Field::kType || field == Field::kTo || field == Field::kAt) {
    (field == Field::kType ? type_
     : field == Field::kTo ? toText_
                           : atText_) = value;
    return std::nullopt;
  }
  bool isSize = field == Field::kSize;
  // At most six digits: a longer one is refused, even with leading zeros.
  std::optional<std::uint64_t> number =
      wholeNumberFromText(value, 6, isSize ? 1 : 0, isSize ? kRecordSize : 255);
  if (!number) {
    return Text(name) + " must be a whole number from " +
           (isSize ? "1 to 272" : "0 to 255") + ", not " + shown(value);
  }
  // Only the fields limited to 255 use this byte. A size of 272 would shrink to 16 in it, so size
  // is taken from the number itself.
  auto byte = static_cast<std::uint8_t>(*number);
  if (field == Field::kStatus) image_.status = byte;
  if (field == Field::kToLength) image_.toLength = byte;
  if (field == Field::kAtLength) image_.atLength = byte;
  if (isSize) image_.size = static_cast<std::size_t>(*number);
  return std::nullopt;
}

bool given(const std::array<bool, kFieldNames.size()>& flags, Field field) {
  return flags[static_cast<std::size_t>(field)];
}

std::optional<Text> RecordLineReader::finish(RecordImage& image) const {
  if (type_.size() != 1) {
    return "type must be one byte, not " + std::to_string(type_.size());
  }
  // The widths are checked before the copies below, which would otherwise run past the end of the
  // fixed areas.
  if (toText_.size() > kToTextWidth) {
    return "to is " + std::to_string(toText_.size()) +
           " bytes; its area holds 6";
  }
  if (atText_.size() > kAtTextWidth) {
    return "at is " + std::to_string(atText_.size()) +
           " bytes; its area holds 10";
  }
  image = image_;
  image.type = static_cast<std::uint8_t>(type_[0]);
  std::copy(toText_.begin(), toText_.end(), image.toText.begin());
  std::copy(atText_.begin(), atText_.end(), image.atText.begin());
  // A length given on the line stands even when it differs from the text: to=Q1AAA alone gives 5,
  // but with to-length=3 it stays 3.
  if (!given(given_, Field::kToLength)) {
    image.toLength = static_cast<std::uint8_t>(toText_.size());
  }
  if (!given(given_, Field::kAtLength)) {
    image.atLength = static_cast<std::uint8_t>(atText_.size());
  }
  // The record is laid out in full to see which bytes the size would drop. Only those before
  // kReadFieldsEnd matter: a size at or beyond it gives an empty range, and a smaller one passes
  // when all that it drops there is 00h.
  RecordBuffer bytes;
  fillRecordBytes(image, bytes);
  bool cutsFields = std::any_of(
      bytes.begin() + std::min(image.size, kReadFieldsEnd),
      bytes.begin() + kReadFieldsEnd, [](char c) { return c != '\0'; });
  if (cutsFields) {
    return "size=" + std::to_string(image.size) +
           " cuts off field bytes that are not 00h";
  }
  return std::nullopt;
}

// Only a # that comes first after any blanks makes a comment; later in a line it belongs to a
// field.
bool isSkippedLine(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

Text formatRecordLine(const RecordImage& image) {
  Text line = "type=" + quoted(Text(1, static_cast<char>(image.type)));
  line += " status=" + std::to_string(image.status);
  // The lengths are written even when they equal the text's, so that reading the line back does
  // not have to derive them.
  line += " to-length=" + std::to_string(image.toLength);
  line += " to=" + quoted(withoutTrailingZeros(areaView(image.toText)));
  line += " at-length=" + std::to_string(image.atLength);
  line += " at=" + quoted(withoutTrailingZeros(areaView(image.atText)));
  if (image.size != kRecordSize) line += " size=" + std::to_string(image.size);
  return line;
}

Text dumpHeaderLine(std::string_view fileName, std::uint64_t length) {
  // A line end in the name would end the comment and start a record line.
  Text name(fileName);
  std::replace_if(
      name.begin(), name.end(),
      [](char c) { return c == kLineFeed || c == kCarriageReturn; }, '?');
  Text line = "# " + name + ": " + std::to_string(length) + " bytes, " +
              std::to_string(length / kRecordSize) + " whole records";
  if (std::uint64_t tail = length % kRecordSize) {
    line += " and a part-record of " + std::to_string(tail) + " bytes";
  }
  return line;
}

ParsedRecordText parseRecordText(std::string_view text) {
  ParsedRecordText parsed;
  std::size_t lineNumber = 0;
  std::size_t partRecordLine = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a line feed end is npos, and end + 1 would wrap to 0 and leave the loop without
    // progress.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isSkippedLine(line)) continue;
    // A part-record is a problem only once another record follows, so the test stands before that
    // one is read and the message names the earlier line.
    if (partRecordLine != 0) {
      parsed.problem = {partRecordLine,
                        "a part-record (size below 272) must be the last "
                        "record"};
      return parsed;
    }
    RecordImage image;
    if (std::optional<Text> problem = RecordLineReader(line).read(image)) {
      parsed.problem = {lineNumber, *problem};
      return parsed;
    }
    if (image.size != kRecordSize) partRecordLine = lineNumber;
    parsed.records.push_back(image);
  }
  return parsed;
}

// The widths, ranges and defaults are spelled out here and partly again in the messages of store
// and finish, so a change to the format must reach them all. The view is of a literal and stays
// valid for the whole run.
std::string_view recordTextDescription() {
  return R"(The text form has one record a line, record 1 first. A line is a list of
name=value fields separated by blanks, in any order, each at most once:

  type=B       the record's type, exactly one byte             (default 00h)
  status=N     the status byte, 0 to 255; 34 and above are not current
                                                               (default 0)
  to=TEXT      the TO address area, at most 6 bytes            (default empty)
  to-length=N  the TO length byte, 0 to 255        (default: the length of to)
  at=TEXT      the AT address area, at most 10 bytes           (default empty)
  at-length=N  the AT length byte, 0 to 255        (default: the length of at)
  size=N       for a part-record at the end of the file: how many of its
               272 bytes the file holds, 1 to 272              (default 272)

An area shorter than its width is filled up with 00h bytes. The length byte
is written as given even when it differs from the text: the search takes the
first length bytes of the area, or the whole area when the length is larger.

A value is either a run of bytes up to the next blank, or a text in double
quotes that may hold blanks. Both may hold the escapes \xHH (any byte, HH two
hexadecimal digits), \\ (a backslash) and \" (a quote).

Bytes of a record that the search never reads (0 to 1, 4 to 8 and 27 to 271)
are written as 00h. Only the last record may be a part-record, and its size
must not cut off field bytes that are not 00h.

Blank lines and lines that begin with # are skipped. Lines end with LF or
CR LF.

dump prints a file in this form with every field given, each area without
its trailing 00h bytes, so that make of the dump gives a file that the
search reads exactly as the original. Two records, the first as dump writes
it and the second as one may write it by hand:

  type="U" status=0 to-length=5 to="Q1AAA" at-length=5 at="Q2BBS"
  type=B to=Q2BBS at=Q2BBS
)";
}

}  // namespace korvan
