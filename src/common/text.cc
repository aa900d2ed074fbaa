/*
 * Makes texts out of views and numbers and guards their length. The case, trimming and number
 * functions return new strings, so the caller's bytes stay untouched. Only checkTextLimit can
 * raise a RunError.
 */
#include "common/text.h"

#include "common/run_error.h"

namespace korvan {

char lowerCaseByte(char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

Text upperCase(std::string_view text) {
  Text result(text);
  for (char& c : result) c = upperCaseByte(c);
  return result;
}

Text lowerCase(std::string_view text) {
  Text result(text);
  for (char& c : result) c = lowerCaseByte(c);
  return result;
}

Text trimLeft(std::string_view text) {
  // An empty or all-blank text finds no byte; substr from npos would throw std::out_of_range.
  std::size_t first = text.find_first_not_of(kBlank);
  return first == std::string_view::npos ? Text() : Text(text.substr(first));
}

Text trimRight(std::string_view text) {
  // The index plus one is the length to keep: "AB  " gives index 1, so two bytes stay.
  std::size_t last = text.find_last_not_of(kBlank);
  return last == std::string_view::npos ? Text()
                                        : Text(text.substr(0, last + 1));
}

Text trim(std::string_view text) { return trimLeft(trimRight(text)); }

Text numberInText(long long value) {
  // std::to_string already leads a negative value with its minus sign.
  Text text(value < 0 ? "" : " ");
  text += std::to_string(value);
  return text;
}

Text numberItem(long long value) { return numberInText(value) + " "; }

std::string hexByte(unsigned char byte) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  // The high four bits come first: 0x9C gives index 9, then 12, so "9C".
  return {kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
}

std::string escapedForDisplay(std::string_view text) {
  std::string shown;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      shown += "\\x" + hexByte(byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

void checkTextLimit(std::size_t length) {
  // A length of exactly 32767 passes; 32768 raises.
  if (length > kTextLimit) raiseError(kErrorOutOfStringSpace);
}

}  // namespace korvan
