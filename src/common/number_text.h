// Reads the number at the start of a text: leading blanks, tabs and line
// feeds are skipped, then a decimal number (sign, digits, a fraction) or a
// hexadecimal one after "&H" (either case); reading stops at the first byte
// that cannot continue the number, and a text without a number gives 0.
#ifndef KORVAN_COMMON_NUMBER_TEXT_H_
#define KORVAN_COMMON_NUMBER_TEXT_H_

#include <string_view>

namespace korvan {

double numberFromText(std::string_view text);

// A value taken to the nearest whole number, halfway values to the even one.
double roundHalfToEven(double value);

}  // namespace korvan

#endif  // KORVAN_COMMON_NUMBER_TEXT_H_
