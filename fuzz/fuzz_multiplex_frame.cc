// The frames of the multiplex socket as a resident program or a caller
// receives them: any bytes, read as a call and as an answer. A frame that
// decodes must encode to exactly its own bytes, and no header may announce
// more than the frame limit.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "platform/multiplex_format.h"

using korvan::fuzz::require;

namespace {

void check(std::span<const std::uint8_t> bytes, korvan::FrameKind kind) {
  std::optional<std::size_t> body = korvan::frameBodyLength(bytes, kind);
  if (body) {
    require(korvan::kFrameHeaderSize + *body <= korvan::kFrameLimit,
            "a header announces at most the frame limit");
  }
  std::optional<korvan::Frame> frame = korvan::decodeFrame(bytes, kind);
  if (!frame) return;
  require(body && bytes.size() == korvan::kFrameHeaderSize + *body,
          "a decoded frame is its header and its body");
  std::optional<std::vector<std::uint8_t>> again = korvan::encodeFrame(
      kind, frame->form, frame->registers, frame->request, frame->reply);
  require(again && std::equal(again->begin(), again->end(), bytes.begin(),
                              bytes.end()),
          "a decoded frame encodes to its own bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  check(bytes, korvan::FrameKind::kCall);
  check(bytes, korvan::FrameKind::kAnswer);
  return 0;
}
