/*
 * Checks the number readers and the rounding with tables of inputs and results. numberFromText
 * takes the number a text starts with and gives 0 if there is none, while wholeNumberFromText
 * refuses a text that is not digits throughout.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace korvan {
namespace {

using namespace std::string_literals;

// Reading stops at the first byte that does not fit, so 1.2.3 gives 1.2. A sign before &H gives 0.
// The NUL case is split into two literals because \05 would be a single octal escape, and the s
// suffix keeps the NUL in the string.
TEST(NumberFromTextTest, ReadsDecimalAndHexadecimalNumbers) {
  struct {
    std::string text;
    double value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"153", 153},
      {"  153", 153},
      {"\t\n 153", 153},
      {"\r153", 0},  // a carriage return is not skipped
      {"153xyz", 153},
      {"15 3", 15},
      {"-5", -5},
      {"+7", 7},
      {"-", 0},
      {"2.5", 2.5},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"1e3", 1},  // no exponent
      {"&H99", 153},
      {"&h99", 153},
      {"&hC8", 200},
      {"&Hc8", 200},
      {"  &HFFgg", 255},
      {"&H", 0},
      {"&Hxyz", 0},
      {"& H10", 0},
      {"&O17", 0},
      {"-&H10", 0},
      {"0", 0},
      {"\0"
       "5"s,
       0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(numberFromText(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberFromTextTest, HugeNumbersStayHugeAndTinyOnesAsSmallAsADouble) {
  EXPECT_GT(numberFromText(std::string(400, '9')), 1e300);
  EXPECT_TRUE(std::isinf(numberFromText(std::string(400, '9'))));
  // Forty F digits are just under 16 to the 40th, about 1.46e48, far beyond any 64-bit integer.
  EXPECT_GT(numberFromText("&H" + std::string(40, 'F')), 1e47);
  // 1e-317 is a subnormal double: it reads as that, not as 0; 1e-400 is
  // below every double and reads as 0.
  std::string subnormal = "0." + std::string(316, '0') + "1";
  EXPECT_DOUBLE_EQ(numberFromText(subnormal), 1e-317);
  // Together with the next check this pins the negative value between -1e-316 and 0, so it may not
  // collapse to zero.
  EXPECT_GT(numberFromText("-" + subnormal), -1e-316);
  EXPECT_LT(numberFromText("-" + subnormal), 0);
  EXPECT_EQ(numberFromText("0." + std::string(399, '0') + "1"), 0);
}

TEST(HexDigitValueTest, DigitsAndLettersOfEitherCaseOnly) {
  // The counter is an int because a char could never reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    int expected = -1;
    if (c >= '0' && c <= '9') expected = b - '0';
    if (c >= 'a' && c <= 'f') expected = b - 'a' + 10;
    if (c >= 'A' && c <= 'F') expected = b - 'A' + 10;
    EXPECT_EQ(hexDigitValue(c), expected) << "byte " << b;
  }
}

TEST(WholeNumberFromTextTest, DigitsAloneWithinTheirCountAndRange) {
  struct {
    std::string text;
    std::size_t mostDigits;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0", 6, 0},
      {"272", 6, 272},
      {"000272", 6, 272},
      {"0000272", 6, std::nullopt},  // seven digits, zeros or not
      {"", 6, std::nullopt},
      {" 1", 6, std::nullopt},
      {"1 ", 6, std::nullopt},
      {"+1", 6, std::nullopt},
      {"-1", 6, std::nullopt},
      {"1.0", 6, std::nullopt},
      {"&H10", 6, std::nullopt},
      {"9999999999999999999", 19, 9999999999999999999u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wholeNumberFromText(c.text, c.mostDigits), c.value) << c.text;
  }
  // Both ends of the range 1 to 272 are allowed; 0 and 273 are just outside.
  EXPECT_EQ(wholeNumberFromText("1", 6, 1, 272), 1u);
  EXPECT_EQ(wholeNumberFromText("272", 6, 1, 272), 272u);
  EXPECT_EQ(wholeNumberFromText("0", 6, 1, 272), std::nullopt);
  EXPECT_EQ(wholeNumberFromText("273", 6, 1, 272), std::nullopt);
}

TEST(RoundHalfToEvenTest, RoundsToNearestAndHalfwayToEven) {
  struct {
    double value;
    double rounded;
  } cases[] = {
      {0.4, 0},     {0.5, 0},     {0.6, 1},  {1.5, 2},  {2.5, 2},   {3.5, 4},
      {254.5, 254}, {255.5, 256}, {2.49, 2}, {-0.5, 0}, {-1.5, -2}, {7, 7},
  };
  // -0.5 may round to negative zero, which compares equal to 0.
  for (const auto& c : cases) {
    EXPECT_EQ(roundHalfToEven(c.value), c.rounded) << c.value;
  }
}

}  // namespace
}  // namespace korvan
