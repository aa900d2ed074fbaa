/*
 * Converts between Frame values and their bytes, and checks every header before its lengths are
 * used. encodeFrame and frameBodyLength share buffersFit, so the same size rules bind writing and
 * reading. readFrame fetches the header, learns the body length from frameBodyLength, fetches the
 * body and leaves the unpacking to decodeFrame.
 */
#include "platform/multiplex_format.h"

#include <algorithm>
#include <cstdio>

namespace korvan {
namespace {

// This order is the order in the frame, and registersFrom must keep to it. FLAGS, at index 7, lie
// at offset 8 + 2 * 7 = 22.
std::array<std::uint16_t, kRegisterCount> registerValues(const RegisterSet& r) {
  return {r.ax, r.bx, r.cx, r.dx, r.bp, r.si, r.di, r.flags, r.ds, r.es};
}

RegisterSet registersFrom(std::span<const std::uint8_t> bytes) {
  auto at = [&](std::size_t index) {
    return readUint16(bytes, kRegistersOffset + 2 * index);
  };
  // Filled by position, so the order of RegisterSet's members matters here too: moving one there
  // would put values into the wrong registers.
  return RegisterSet{at(0), at(1), at(2), at(3), at(4),
                     at(5), at(6), at(7), at(8), at(9)};
}

bool knownKind(std::uint8_t kind) {
  return kind == static_cast<std::uint8_t>(FrameKind::kCall) ||
         kind == static_cast<std::uint8_t>(FrameKind::kAnswer);
}

bool knownForm(std::uint8_t form) {
  return form == static_cast<std::uint8_t>(InterruptForm::kShort) ||
         form == static_cast<std::uint8_t>(InterruptForm::kFull);
}

// Each buffer is held to the limit by itself; the short form allows neither, and an answer may
// carry only a reply.
bool buffersFit(InterruptForm form, FrameKind kind, std::size_t request,
                std::size_t reply) {
  if (request > kBufferLimit || reply > kBufferLimit) return false;
  if (form == InterruptForm::kShort && (request != 0 || reply != 0)) {
    return false;
  }
  return kind == FrameKind::kCall || request == 0;
}

}  // namespace

std::uint16_t readUint16(std::span<const std::uint8_t> bytes,
                         std::size_t offset) {
  // Low byte first: 34h 12h reads as 1234h. The offset is not checked, so the caller must know
  // that both bytes exist.
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t readUint32(std::span<const std::uint8_t> bytes,
                         std::size_t offset) {
  // The high half is widened to unsigned 32 bits before the shift, so its top bit stays a plain
  // value bit. The bytes 00 00 01 00 give 65536, a length buffersFit refuses.
  return static_cast<std::uint32_t>(readUint16(bytes, offset)) |
         (static_cast<std::uint32_t>(readUint16(bytes, offset + 2)) << 16);
}

void writeUint16(std::span<std::uint8_t> bytes, std::size_t offset,
                 std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void writeUint32(std::span<std::uint8_t> bytes, std::size_t offset,
                 std::uint32_t value) {
  writeUint16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  writeUint16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::optional<std::vector<std::uint8_t>> encodeFrame(
    FrameKind kind, InterruptForm form, const RegisterSet& registers,
    std::span<const char> request, std::span<const char> reply) {
  if (!buffersFit(form, kind, request.size(), reply.size())) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> frame(kFrameHeaderSize);
  std::copy(kFrameMagic.begin(), kFrameMagic.end(), frame.begin());
  frame[kVersionOffset] = kFrameVersion;
  frame[kKindOffset] = static_cast<std::uint8_t>(kind);
  frame[kFormOffset] = static_cast<std::uint8_t>(form);
  frame[kReservedOffset] = 0;
  auto values = registerValues(registers);
  for (std::size_t i = 0; i < kRegisterCount; ++i) {
    writeUint16(frame, kRegistersOffset + 2 * i, values[i]);
  }
  // The narrowing loses nothing, as buffersFit has already capped both sizes at 65535.
  writeUint32(frame, kRequestLengthOffset,
              static_cast<std::uint32_t>(request.size()));
  writeUint32(frame, kReplyLengthOffset,
              static_cast<std::uint32_t>(reply.size()));
  frame.insert(frame.end(), request.begin(), request.end());
  frame.insert(frame.end(), reply.begin(), reply.end());
  return frame;
}

std::optional<std::size_t> frameBodyLength(std::span<const std::uint8_t> header,
                                           FrameKind expected) {
  // Comes first because the checks below index into the header. Longer input is welcome:
  // decodeFrame passes the whole frame.
  if (header.size() < kFrameHeaderSize) return std::nullopt;
  if (!std::equal(kFrameMagic.begin(), kFrameMagic.end(), header.begin())) {
    return std::nullopt;
  }
  std::uint8_t kind = header[kKindOffset];
  std::uint8_t form = header[kFormOffset];
  // The raw bytes are compared with the known values before they are relied on as enums. A call
  // where an answer is expected is refused like any malformed header.
  if (header[kVersionOffset] != kFrameVersion || !knownKind(kind) ||
      static_cast<FrameKind>(kind) != expected || !knownForm(form) ||
      header[kReservedOffset] != 0) {
    return std::nullopt;
  }
  std::size_t request = readUint32(header, kRequestLengthOffset);
  std::size_t reply = readUint32(header, kReplyLengthOffset);
  if (!buffersFit(static_cast<InterruptForm>(form), expected, request, reply)) {
    return std::nullopt;
  }
  // Cannot overflow: both parts have passed buffersFit, so the sum is at most 131070.
  return request + reply;
}

std::optional<Frame> decodeFrame(std::span<const std::uint8_t> frame,
                                 FrameKind expected) {
  std::optional<std::size_t> body = frameBodyLength(frame, expected);
  // The length must match exactly: a request of 3 bytes and a reply of 5 need 36 + 3 + 5 = 44.
  // Missing and trailing bytes are both refused, which is why the reply below can simply take
  // everything after the request.
  if (!body || frame.size() != kFrameHeaderSize + *body) return std::nullopt;
  Frame decoded;
  decoded.kind = expected;
  decoded.form = static_cast<InterruptForm>(frame[kFormOffset]);
  decoded.registers = registersFrom(frame);
  std::size_t requestLength = readUint32(frame, kRequestLengthOffset);
  auto requestBytes = frame.subspan(kFrameHeaderSize, requestLength);
  auto replyBytes = frame.subspan(kFrameHeaderSize + requestLength);
  decoded.request.assign(requestBytes.begin(), requestBytes.end());
  decoded.reply.assign(replyBytes.begin(), replyBytes.end());
  return decoded;
}

std::optional<Frame> readFrame(FrameKind expected,
                               const ReadAllBytes& readAll) {
  std::vector<std::uint8_t> bytes(kFrameHeaderSize);
  if (!readAll(bytes)) return std::nullopt;
  std::optional<std::size_t> body = frameBodyLength(bytes, expected);
  if (!body) return std::nullopt;
  // Grows only after the header has passed, and keeps the header bytes in front for decodeFrame.
  // With no body, readAll is asked to fill an empty span.
  bytes.resize(kFrameHeaderSize + *body);
  if (!readAll(std::span(bytes).subspan(kFrameHeaderSize))) {
    return std::nullopt;
  }
  return decodeFrame(bytes, expected);
}

std::string multiplexIdName(std::uint8_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", id);
  return text;
}

}  // namespace korvan
