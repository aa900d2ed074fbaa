// The request line: any command-line tail is split into its four fields.
#include <string>

#include "common/run_error.h"
#include "driver/request_line.h"
#include "fuzz_support.h"

using korvan::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // The bytes are taken as they come, NUL included, because the length is passed along with the
  // pointer.
  std::string tail(reinterpret_cast<const char*>(data), size);
  korvan::Text line;
  try {
    line = korvan::readRequestLine(tail);
  } catch (const korvan::RunError& error) {
    // Run error 14 is the one refusal allowed; any other number ends the run in require.
    require(error.number() == 14, "only an overlong line is refused");
    return 0;
  }
  require(line.find('\r') == std::string::npos, "line cut at CR");
  require(line.find('\0') == std::string::npos, "line cut at NUL");
  korvan::RequestFields fields = korvan::scanRequestLine(line);
  // The size is tested first, since on a shorter name size() - 4 would wrap round and compare
  // would throw.
  require(fields.replyFileName.size() >= 4 &&
              fields.replyFileName.compare(fields.replyFileName.size() - 4, 4,
                                           ".OUT") == 0,
          "reply name ends in .OUT");
  for (char c : fields.argument) {
    // Without the cast a byte from 80h up could be negative where char is signed, and would fail
    // the test.
    require(static_cast<unsigned char>(c) > 32, "argument holds no blank");
  }
  require(fields.callSign.size() <= line.size(), "call sign within the line");
  return 0;
}
