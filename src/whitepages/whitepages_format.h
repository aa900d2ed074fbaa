// The layout of one white-pages record as the host BBS writes it: 272 bytes,
// of which the search reads only the type, the status and the two
// length-prefixed addresses. Every access goes through the byte helpers here.
#ifndef KORVAN_WHITEPAGES_WHITEPAGES_FORMAT_H_
#define KORVAN_WHITEPAGES_WHITEPAGES_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvan {

inline constexpr std::size_t kRecordSize = 272;

// Byte offsets within a record, counted from 0.
inline constexpr std::size_t kTypeOffset = 2;
inline constexpr std::size_t kStatusOffset = 3;
inline constexpr std::size_t kToLengthOffset = 9;
inline constexpr std::size_t kToTextOffset = 10;
inline constexpr std::size_t kToTextWidth = 6;
inline constexpr std::size_t kAtLengthOffset = 16;
inline constexpr std::size_t kAtTextOffset = 17;
inline constexpr std::size_t kAtTextWidth = 10;
inline constexpr std::size_t kReadFieldsEnd = kAtTextOffset + kAtTextWidth;

// The highest status of a current record; 34 and above are skipped.
inline constexpr std::uint8_t kHighestCurrentStatus = 33;

// The bytes the system never interprets: they belong to the host BBS.
struct ByteRange {
  std::size_t offset;
  std::size_t width;
};
inline constexpr std::array<ByteRange, 3> kUninterpretedRanges = {{
    {0, kTypeOffset},
    {kStatusOffset + 1, kToLengthOffset - (kStatusOffset + 1)},
    {kReadFieldsEnd, kRecordSize - kReadFieldsEnd},
}};

static_assert(kStatusOffset == kTypeOffset + 1);
static_assert(kToTextOffset == kToLengthOffset + 1);
static_assert(kAtLengthOffset == kToTextOffset + kToTextWidth);
static_assert(kAtTextOffset == kAtLengthOffset + 1);
static_assert(kReadFieldsEnd == 27);
static_assert(kUninterpretedRanges[1].offset == 4 &&
              kUninterpretedRanges[1].width == 5);
static_assert(kUninterpretedRanges[2].width == 245);
// Type and status, then the two addresses, then the bytes never read.
static_assert(2 + (1 + kToTextWidth) + (1 + kAtTextWidth) +
                  kUninterpretedRanges[0].width +
                  kUninterpretedRanges[1].width +
                  kUninterpretedRanges[2].width ==
              kRecordSize);

using RecordBytes = std::span<const char, kRecordSize>;
using MutableRecordBytes = std::span<char, kRecordSize>;
using RecordBuffer = std::array<char, kRecordSize>;

// A length-prefixed address: its length byte and its character area.
struct AddressField {
  std::size_t lengthOffset;
  std::size_t textOffset;
  std::size_t width;
};
inline constexpr AddressField kToAddressField = {kToLengthOffset, kToTextOffset,
                                                 kToTextWidth};
inline constexpr AddressField kAtAddressField = {kAtLengthOffset, kAtTextOffset,
                                                 kAtTextWidth};

inline std::uint8_t recordByte(RecordBytes record, std::size_t offset) {
  return static_cast<std::uint8_t>(record[offset]);
}

// The 8 bytes at offset (at most 264) as one number, the first byte highest.
inline std::uint64_t recordBytesHighFirst(RecordBytes record,
                                          std::size_t offset) {
  const char* bytes = record.data() + offset;
  auto at = [bytes](std::size_t i) -> std::uint64_t {
    return static_cast<std::uint8_t>(bytes[i]);
  };
  return at(0) << 56 | at(1) << 48 | at(2) << 40 | at(3) << 32 | at(4) << 24 |
         at(5) << 16 | at(6) << 8 | at(7);
}

inline void setRecordByte(MutableRecordBytes record, std::size_t offset,
                          std::uint8_t value) {
  record[offset] = static_cast<char>(value);
}

inline std::string_view recordArea(RecordBytes record, std::size_t offset,
                                   std::size_t width) {
  return std::string_view(record.data() + offset, width);
}

// Copies at most width bytes of text into the area; the rest becomes 00h.
inline void setRecordArea(MutableRecordBytes record, std::size_t offset,
                          std::size_t width, std::string_view text) {
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = i < text.size() ? text[i] : '\0';
  }
}

// The address as the length byte names it: the first L bytes of the area,
// or the whole area when L is larger than the area.
inline std::string_view recordAddress(RecordBytes record, AddressField field) {
  std::size_t length = recordByte(record, field.lengthOffset);
  if (length > field.width) length = field.width;
  return recordArea(record, field.textOffset, length);
}

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_WHITEPAGES_FORMAT_H_
