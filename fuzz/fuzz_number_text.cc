// SAMAPI and every other number read from text: any bytes give a number (0
// when there is none), never NaN, and a multiplex id from 1 to 255.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "callbook/callbook.h"
#include "common/number_text.h"
#include "fuzz_support.h"

using korvan::fuzz::require;

namespace {

// The references below are an independent reading of the number rules,
// written apart from common/number_text on purpose.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of text as the C library reads the same
// digits: a sign, digits, then a fraction; no exponent.
double referenceDecimal(std::string_view text) {
  std::size_t end = 0;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  std::size_t digits = 0;
  while (end < text.size() && isDigit(text[end])) ++end, ++digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && isDigit(text[end])) ++end, ++digits;
  }
  if (digits == 0) return 0;
  std::string number(text.substr(0, end));
  return std::strtod(number.c_str(), nullptr);
}

// The hexadecimal digits at the start of text; for 13 digits or fewer the
// value fits a double exactly, so only those are compared.
double referenceHexadecimal(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() &&
         std::isxdigit(static_cast<unsigned char>(text[end]))) {
    ++end;
  }
  if (end > 13) return korvan::numberFromText("&H" + std::string(text));
  if (end == 0) return 0;
  return static_cast<double>(
      std::strtoull(std::string(text.substr(0, end)).c_str(), nullptr, 16));
}

std::string_view skipLeadingSpace(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\n");
  return first == std::string_view::npos ? std::string_view()
                                         : text.substr(first);
}

bool isHexadecimal(std::string_view text) {
  return text.size() >= 2 && text[0] == '&' && (text[1] | 0x20) == 'h';
}

std::uint8_t expectedId(double value) {
  if (!(value > 0)) return korvan::kDefaultMultiplexId;
  double id = korvan::roundHalfToEven(value);
  if (id < 1 || id > 255) return korvan::kDefaultMultiplexId;
  return static_cast<std::uint8_t>(id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double value = korvan::numberFromText(text);
  require(!std::isnan(value), "a number, never NaN");
  require(korvan::numberFromText(" \t\n" + std::string(text)) == value,
          "leading blanks, tabs and line feeds are skipped");

  std::string_view number = skipLeadingSpace(text);
  if (isHexadecimal(number)) {
    require(value >= 0, "hexadecimal is never negative");
    require(value == referenceHexadecimal(number.substr(2)),
            "hexadecimal digits read exactly while they fit");
  } else {
    require(value == referenceDecimal(number),
            "decimal reads as the C library reads it");
  }

  std::uint8_t id = korvan::multiplexIdFromText(text);
  require(id >= 1, "multiplex id from 1 to 255");
  require(id == expectedId(value), "id is the value rounded half to even");

  double rounded = korvan::roundHalfToEven(value);
  if (std::isfinite(value)) {
    require(std::fabs(rounded - value) <= 0.5, "rounding moves at most 0.5");
    require(rounded == std::floor(rounded), "rounding gives a whole number");
  }
  return 0;
}
