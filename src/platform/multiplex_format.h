// The frames of the multiplex socket: one call frame from the caller, one
// answer frame from the resident program, per interrupt call. All numbers
// are little-endian; the format is written and read byte by byte here only.
//
//   offset size  field
//        0    4  magic "KMUX"
//        4    1  version (1)
//        5    1  kind: 1 call, 2 answer
//        6    1  form: 0 short, 1 full
//        7    1  reserved, 0
//        8   20  AX BX CX DX BP SI DI FLAGS DS ES, 16 bits each
//       28    4  request length (the DS:SI buffer; 0 in an answer)
//       32    4  reply length (the ES:DI buffer)
//       36       the request bytes, then the reply bytes
//
// The short form carries no buffers. Each buffer is at most 65535 bytes, the
// most one segment holds, so no frame can make its reader allocate more than
// kFrameLimit bytes.
#ifndef KORVAN_PLATFORM_MULTIPLEX_FORMAT_H_
#define KORVAN_PLATFORM_MULTIPLEX_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/multiplex.h"

namespace korvan {

enum class InterruptForm : std::uint8_t { kShort = 0, kFull = 1 };
enum class FrameKind : std::uint8_t { kCall = 1, kAnswer = 2 };

inline constexpr std::array<std::uint8_t, 4> kFrameMagic = {'K', 'M', 'U', 'X'};
inline constexpr std::uint8_t kFrameVersion = 1;

inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kVersionOffset = 4;
inline constexpr std::size_t kKindOffset = 5;
inline constexpr std::size_t kFormOffset = 6;
inline constexpr std::size_t kReservedOffset = 7;
inline constexpr std::size_t kRegistersOffset = 8;
inline constexpr std::size_t kRegisterCount = 10;
inline constexpr std::size_t kRequestLengthOffset =
    kRegistersOffset + 2 * kRegisterCount;
inline constexpr std::size_t kReplyLengthOffset = kRequestLengthOffset + 4;
inline constexpr std::size_t kFrameHeaderSize = kReplyLengthOffset + 4;

inline constexpr std::size_t kBufferLimit = 65535;
inline constexpr std::size_t kFrameLimit = kFrameHeaderSize + 2 * kBufferLimit;

static_assert(kRequestLengthOffset == 28);
static_assert(kReplyLengthOffset == 32);
static_assert(kFrameHeaderSize == 36);
static_assert(kFrameLimit == 131106);

// One frame, decoded. The buffers are empty in the short form, and the
// request is empty in an answer.
struct Frame {
  FrameKind kind = FrameKind::kCall;
  InterruptForm form = InterruptForm::kShort;
  RegisterSet registers;
  std::vector<char> request;
  std::vector<char> reply;
};

std::uint16_t readUint16(std::span<const std::uint8_t> bytes,
                         std::size_t offset);
std::uint32_t readUint32(std::span<const std::uint8_t> bytes,
                         std::size_t offset);
void writeUint16(std::span<std::uint8_t> bytes, std::size_t offset,
                 std::uint16_t value);
void writeUint32(std::span<std::uint8_t> bytes, std::size_t offset,
                 std::uint32_t value);

// The whole frame; the buffers must lie within kBufferLimit (an oversized
// buffer is the caller's fault and gives nothing).
std::optional<std::vector<std::uint8_t>> encodeFrame(
    FrameKind kind, InterruptForm form, const RegisterSet& registers,
    std::span<const char> request, std::span<const char> reply);

// The number of bytes that follow a well-formed header of the given kind,
// or nothing when the header is malformed or announces too much.
std::optional<std::size_t> frameBodyLength(std::span<const std::uint8_t> header,
                                           FrameKind expected);

// A complete frame (header and body, nothing more), or nothing.
std::optional<Frame> decodeFrame(std::span<const std::uint8_t> frame,
                                 FrameKind expected);

// Fills the whole of bytes from the peer before the deadline, or fails.
using ReadAllBytes = std::function<bool(std::span<std::uint8_t> bytes)>;

// Reads one frame of the expected kind through readAll: the header, then
// no more than it announces, so that a peer can never make the reader hold
// more than kFrameLimit bytes. Nothing when the peer fails or the frame is
// malformed.
std::optional<Frame> readFrame(FrameKind expected, const ReadAllBytes& readAll);

// A multiplex id as logs name it: two upper-case hexadecimal digits and "h"
// ("99h").
std::string multiplexIdName(std::uint8_t id);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_MULTIPLEX_FORMAT_H_
