// The lines of a session, as korvan-session takes them from a connection:
// no line holds a line end, a control byte, DEL or a telnet byte 0xFF, or
// grows past the longest line; the bytes cut in two anywhere (the first
// byte picks where) give the same lines as the bytes taken whole.
#include <string>
#include <string_view>
#include <vector>

#include "adapters/session_lines.h"
#include "fuzz_support.h"

using korvan::fuzz::require;

namespace {

constexpr std::size_t kLongest = 40;

std::vector<korvan::Text> linesOf(std::string_view bytes, std::size_t cut,
                                  bool& overlong) {
  korvan::SessionLines lines(kLongest);
  std::vector<korvan::Text> all = lines.take(bytes.substr(0, cut));
  for (korvan::Text& line : lines.take(bytes.substr(cut))) {
    all.push_back(std::move(line));
  }
  overlong = lines.overlong();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  bool wholeOverlong = false, cutOverlong = false;
  std::vector<korvan::Text> whole = linesOf(bytes, bytes.size(), wholeOverlong);
  std::vector<korvan::Text> pieces = linesOf(bytes, cut, cutOverlong);
  require(whole == pieces && wholeOverlong == cutOverlong,
          "cut bytes give the same lines");
  for (const korvan::Text& line : whole) {
    require(line.size() <= kLongest, "no line past the longest");
    for (char c : line) {
      unsigned char byte = static_cast<unsigned char>(c);
      require(byte >= 0x20 && byte != 0x7F && byte != 0xFF,
              "no control, DEL or telnet byte in a line");
    }
  }
  return 0;
}
