// Texts are byte strings of at most 32767 bytes, compared as unsigned bytes.
// Letter case changes touch the ASCII letters only; trimming removes blanks
// (byte 32) only.
#ifndef KORVAN_COMMON_TEXT_H_
#define KORVAN_COMMON_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace korvan {

using Text = std::string;

// The longest text the system holds; growing past it is error 14.
inline constexpr std::size_t kTextLimit = 32767;

inline constexpr char kBlank = ' ';
inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kCtrlZ = 26;
inline constexpr char kBell = 7;
inline constexpr std::string_view kLineEnd = "\r\n";

inline char upperCaseByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char lowerCaseByte(char c);
// A to Z, a to z, 0 to 9; no other byte.
constexpr bool isAsciiLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9');
}
Text upperCase(std::string_view text);
Text lowerCase(std::string_view text);
Text trimLeft(std::string_view text);
Text trimRight(std::string_view text);
Text trim(std::string_view text);

// A number written as an item of a line: a blank or a minus sign, the
// decimal digits, then one blank (" 53 ", "-5 ").
Text numberItem(long long value);
// The same number as part of a text: the sign position only (" 53", "-5").
Text numberInText(long long value);

// The byte as two upper-case hexadecimal digits ("0A", "99").
std::string hexByte(unsigned char byte);

// The text for a person to read on a terminal: control bytes, DEL and
// bytes above 127 written as \xNN.
std::string escapedForDisplay(std::string_view text);

// Raises error 14 when text would grow past the text limit.
void checkTextLimit(std::size_t length);

}  // namespace korvan

#endif  // KORVAN_COMMON_TEXT_H_
