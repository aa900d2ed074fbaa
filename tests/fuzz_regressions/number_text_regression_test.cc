// Numbers read from text that once came out wrong.
#include <gtest/gtest.h>

#include <string>

#include "callbook/callbook.h"
#include "common/number_text.h"

namespace korvan {
namespace {

// A fraction too small for a double read as infinity, as if it were huge.
TEST(NumberTextRegressionTest, FractionTooSmallForADoubleReadsAsZero) {
  const std::string tiny = "0." + std::string(400, '0') + "1";
  struct {
    std::string text;
    double value;
  } cases[] = {
      {tiny, 0},
      {"-" + tiny, 0},
      {"  ." + std::string(400, '0') + "7xyz", 0},
      {std::string("000").append(tiny.substr(1)), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 8) +
                 std::string("... (").append(std::to_string(c.text.size())) +
                 " bytes)");
    EXPECT_EQ(numberFromText(c.text), c.value);
    EXPECT_EQ(multiplexIdFromText(c.text), kDefaultMultiplexId);
  }
  EXPECT_GT(numberFromText(std::string("1").append(tiny.substr(1))), 0.5);
  EXPECT_GT(numberFromText(std::string(400, '9') + tiny.substr(1)), 1e300);
}

}  // namespace
}  // namespace korvan
