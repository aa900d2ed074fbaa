#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace korvan {
namespace {

using namespace std::string_literals;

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
      {"\0" "5"s, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(numberFromText(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberFromTextTest, HugeNumbersStayHuge) {
  EXPECT_GT(numberFromText(std::string(400, '9')), 1e300);
  EXPECT_GT(numberFromText("&H" + std::string(40, 'F')), 1e47);
}

TEST(RoundHalfToEvenTest, RoundsToNearestAndHalfwayToEven) {
  struct {
    double value;
    double rounded;
  } cases[] = {
      {0.4, 0}, {0.5, 0},     {0.6, 1},     {1.5, 2},    {2.5, 2},
      {3.5, 4}, {254.5, 254}, {255.5, 256}, {2.49, 2},   {-0.5, 0},
      {-1.5, -2}, {7, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundHalfToEven(c.value), c.rounded) << c.value;
  }
}

}  // namespace
}  // namespace korvan
