// Reads the number at the start of a text: leading blanks, tabs and line
// feeds are skipped, then a decimal number (sign, digits, a fraction) or a
// hexadecimal one after "&H" (either case); reading stops at the first byte
// that cannot continue the number, and a text without a number gives 0.
#ifndef KORVAN_COMMON_NUMBER_TEXT_H_
#define KORVAN_COMMON_NUMBER_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace korvan {

double numberFromText(std::string_view text);

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other
// byte.
int hexDigitValue(char c);

// The whole number a text writes in decimal digits alone, no sign and no
// blank, at most mostDigits of them (19 at the most, which never overflow),
// from lowest to highest; nothing for any other text.
std::optional<std::uint64_t> wholeNumberFromText(
    std::string_view text, std::size_t mostDigits, std::uint64_t lowest = 0,
    std::uint64_t highest = std::numeric_limits<std::uint64_t>::max());

// A value taken to the nearest whole number, halfway values to the even one.
double roundHalfToEven(double value);

}  // namespace korvan

#endif  // KORVAN_COMMON_NUMBER_TEXT_H_
