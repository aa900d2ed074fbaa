/*
 * Rewrites a reply's bytes for the host that carries them, cutting line ends to CR and doubling or
 * replacing FFh, each time into a new text.
 */
#include "adapters/host_output.h"

namespace korvan {
namespace {

constexpr char kTelnetCommand = '\xFF';  // IAC
constexpr char kFfInstead = '?';

}  // namespace

Text withLineEnds(std::string_view bytes, LineEnds ends) {
  if (ends == LineEnds::kCrLf) return Text(bytes);
  Text out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += bytes[i];
    // Only the LF of a CR LF pair is skipped: "a\r\nb\n" becomes "a\rb\n". The bound keeps a CR as
    // the last byte from being looked past.
    if (bytes[i] == kCarriageReturn && i + 1 < bytes.size() &&
        bytes[i + 1] == kLineFeed) {
      ++i;
    }
  }
  return out;
}

Text telnetEscaped(std::string_view bytes) {
  Text out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    out += byte;
    if (byte == kTelnetCommand) out += byte;
  }
  return out;
}

Text ffReplaced(std::string_view bytes) {
  Text out(bytes);
  for (char& byte : out) {
    if (byte == kTelnetCommand) byte = kFfInstead;
  }
  return out;
}

}  // namespace korvan
