/*
 * Checks how a frame is read back from a byte stream: readFrame takes the fixed-size header,
 * judges it, and only then asks for the body. SentBytes stands in for the peer and counts the
 * bytes handed out, so the tests see both the result and how far reading went. Valid bytes come
 * from encodeFrame, and the failure cases spoil a copy of them.
 */
#include "platform/multiplex_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace korvan {
namespace {

// A peer that has sent bytes and then stops: reads take from them in order
// and fail once a read wants more than is left.
class SentBytes {
 public:
  explicit SentBytes(std::vector<std::uint8_t> bytes)
      : bytes_(std::move(bytes)) {}
  // The returned function refers to this object, which must outlive it.
  ReadAllBytes reader() {
    return [this](std::span<std::uint8_t> into) {
      // taken_ never exceeds the size, so the subtraction cannot wrap. A read that asks for too
      // much takes nothing.
      if (into.size() > bytes_.size() - taken_) return false;
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(taken_),
                  into.size(), into.begin());
      taken_ += into.size();
      return true;
    };
  }
  std::size_t taken() const { return taken_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t taken_ = 0;
};

std::vector<std::uint8_t> callFrame() {
  RegisterSet registers;
  registers.ax = 0x9901;
  std::vector<char> request = {'Q', '1'};
  std::vector<char> reply(3, '\0');
  return *encodeFrame(FrameKind::kCall, InterruptForm::kFull, registers,
                      request, reply);
}

TEST(ReadFrameTest, ReadsTheWholeFrameAndNoMore) {
  std::vector<std::uint8_t> sent = callFrame();
  // Measured before the extra byte is added, so reading into the next frame would show in the
  // count.
  std::size_t frameSize = sent.size();
  sent.push_back(0xAA);  // the next frame's first byte
  SentBytes peer(sent);
  std::optional<Frame> frame = readFrame(FrameKind::kCall, peer.reader());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->registers.ax, 0x9901);
  EXPECT_EQ(frame->request, (std::vector<char>{'Q', '1'}));
  EXPECT_EQ(frame->reply.size(), 3u);
  EXPECT_EQ(peer.taken(), frameSize);
}

TEST(ReadFrameTest, ABadHeaderOrAnEarlyEndGivesNothing) {
  // A wrong kind or an oversized length is refused on the header alone, before any of the body is
  // read. A body one byte short also leaves only the header taken, since the failed read consumes
  // nothing, and ten bytes do not fill even the header, so the count stays 0.
  struct Case {
    const char* name;
    FrameKind expected;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    std::size_t taken;  // what the reader took before giving up
  } cases[] = {
      {"an answer where a call is expected", FrameKind::kAnswer,
       [](std::vector<std::uint8_t>&) {}, kFrameHeaderSize},
      {"a request longer than a segment", FrameKind::kCall,
       [](std::vector<std::uint8_t>& bytes) {
         writeUint32(bytes, kRequestLengthOffset, kBufferLimit + 1);
       },
       kFrameHeaderSize},
      {"the peer ends within the body", FrameKind::kCall,
       [](std::vector<std::uint8_t>& bytes) { bytes.pop_back(); },
       kFrameHeaderSize},
      {"the peer ends within the header", FrameKind::kCall,
       [](std::vector<std::uint8_t>& bytes) { bytes.resize(10); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = callFrame();
    c.spoil(bytes);
    SentBytes peer(bytes);
    EXPECT_FALSE(readFrame(c.expected, peer.reader()));
    EXPECT_EQ(peer.taken(), c.taken);
  }
}

}  // namespace
}  // namespace korvan
