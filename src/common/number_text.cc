#include "common/number_text.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace korvan {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipLeadingSpace(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\n");
  return first == std::string_view::npos ? std::string_view()
                                         : text.substr(first);
}

double hexadecimalValue(std::string_view digits) {
  // The sum is a double, so a long run of digits loses precision instead of wrapping: "FFFF" gives
  // 65535, and no digits give 0.
  double value = 0;
  for (char c : digits) {
    int digit = hexDigitValue(c);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

std::size_t digitRun(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end;
}

// Digits with an optional fraction, no sign; 0 when there is no digit.
double unsignedDecimalValue(std::string_view text) {
  std::size_t end = digitRun(text, 0);
  bool wholeDigits = end > 0;
  bool fractionDigits = false;
  if (end < text.size() && text[end] == '.') {
    std::size_t fractionEnd = digitRun(text, end + 1);
    fractionDigits = fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!wholeDigits && !fractionDigits) return 0;
  // strtod, as no program here sets a locale (so "." is the decimal point),
  // rounds as from_chars would, and without the rounding-mode calls that
  // tie from_chars to libm. Past the largest double it gives infinity; a
  // fraction too small even for the smallest subnormal reads as 0, and one
  // in the subnormal range as itself (its ERANGE is no failure here).
  std::string digits(text.substr(0, end));
  return std::strtod(digits.c_str(), nullptr);
}

double decimalValue(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == '-') return -unsignedDecimalValue(text.substr(1));
  if (text[0] == '+') return unsignedDecimalValue(text.substr(1));
  return unsignedDecimalValue(text);
}

}  // namespace

double numberFromText(std::string_view text) {
  text = skipLeadingSpace(text);
  if (text.size() >= 2 && text[0] == '&' &&
      (text[1] == 'H' || text[1] == 'h')) {
    return hexadecimalValue(text.substr(2));
  }
  return decimalValue(text);
}

int hexDigitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::uint64_t> wholeNumberFromText(std::string_view text,
                                                 std::size_t mostDigits,
                                                 std::uint64_t lowest,
                                                 std::uint64_t highest) {
  // Leading zeros count towards mostDigits, so "007" is refused when that is 2.
  if (text.empty() || text.size() > mostDigits) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

double roundHalfToEven(double value) {
  double below = std::floor(value);
  double difference = value - below;
  if (difference < 0.5) return below;
  if (difference > 0.5) return below + 1;
  // below is whole, so halving it and flooring tells an even one exactly
  // (without fmod, the one call that would tie korvan to libm).
  return std::floor(below / 2) * 2 == below ? below : below + 1;
}

}  // namespace korvan
