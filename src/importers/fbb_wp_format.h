// The layout of FBB's white-pages file WP.SYS: fixed records with no header
// record, each the host's Wps structure as fwrite stored it, little-endian
// and packed with 2-byte alignment. Its two longs are 4 bytes in DOS and
// 32-bit builds (194-byte records) and 8 bytes in 64-bit Linux builds
// (202-byte records); everything after them moves by 8 bytes with them.
// Strings are NUL-terminated within their fields; dates are Unix seconds.
// Every access goes through the byte helpers here.
#ifndef KORVAN_IMPORTERS_FBB_WP_FORMAT_H_
#define KORVAN_IMPORTERS_FBB_WP_FORMAT_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvan::fbb {

// A text field: where it starts and how many bytes it has, NUL included.
struct TextField {
  std::size_t offset;
  std::size_t width;
};

struct WpLayout {
  std::size_t recordSize;
  std::size_t longWidth;  // 4 or 8
  TextField callsign;
  TextField name;
  std::size_t free;     // one byte
  std::size_t changed;  // one byte
  std::size_t seen;     // two bytes
  std::size_t lastModified;
  std::size_t lastSeen;
  TextField firstHomeBbs;
  TextField secondHomeBbs;
  TextField firstZip;
  TextField secondZip;
  TextField firstQth;
  TextField secondQth;
};

// The fields in their order, each right after the one before: the
// structure's members are all 2-byte aligned already, so packing adds no
// padding except after an odd-sized run (none here: 7 + 13 + 1 + 1 = 22).
constexpr WpLayout layoutWithLongsOf(std::size_t longWidth) {
  WpLayout l{};
  l.longWidth = longWidth;
  l.callsign = {0, 7};
  l.name = {7, 13};
  l.free = 20;
  l.changed = 21;
  l.seen = 22;
  l.lastModified = 24;
  l.lastSeen = l.lastModified + longWidth;
  l.firstHomeBbs = {l.lastSeen + longWidth, 41};
  l.secondHomeBbs = {l.firstHomeBbs.offset + 41, 41};
  l.firstZip = {l.secondHomeBbs.offset + 41, 9};
  l.secondZip = {l.firstZip.offset + 9, 9};
  l.firstQth = {l.secondZip.offset + 9, 31};
  l.secondQth = {l.firstQth.offset + 31, 31};
  l.recordSize = l.secondQth.offset + 31;
  return l;
}

inline constexpr WpLayout kLayout194 = layoutWithLongsOf(4);
inline constexpr WpLayout kLayout202 = layoutWithLongsOf(8);

static_assert(kLayout194.recordSize == 194);
static_assert(kLayout202.recordSize == 202);
static_assert(kLayout194.firstHomeBbs.offset == 32);
static_assert(kLayout202.firstHomeBbs.offset == 40);
static_assert(kLayout202.lastSeen == 32);
static_assert(kLayout194.secondQth.offset == 163);
static_assert(kLayout202.secondQth.offset == 171);
static_assert(kLayout194.seen % 2 == 0 && kLayout194.lastModified % 2 == 0);

inline std::uint8_t byteAt(std::string_view record, std::size_t offset) {
  return static_cast<std::uint8_t>(record[offset]);
}

// width bytes at offset as an unsigned little-endian number, lowest first.
inline std::uint64_t littleEndianAt(std::string_view record, std::size_t offset,
                                    std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i > 0; --i) {
    value = value << 8 | byteAt(record, offset + i - 1);
  }
  return value;
}

// The 8 bytes at offset as an unsigned little-endian number, in one load.
inline std::uint64_t littleEndianWordAt(std::string_view record,
                                        std::size_t offset) {
  std::uint64_t word;
  std::memcpy(&word, record.data() + offset, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// A C long of kWidth bytes, sign included, in one load.
template <std::size_t kWidth>
std::int64_t longOfWidthAt(std::string_view record, std::size_t offset) {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, record.data() + offset, kWidth);
  } else {
    value = littleEndianAt(record, offset, kWidth);
  }
  if constexpr (kWidth < 8) {
    std::uint64_t sign = std::uint64_t{1} << (8 * kWidth - 1);
    if (value & sign) value |= ~((sign << 1) - 1);
  }
  return static_cast<std::int64_t>(value);
}

// A C long of the layout's width (4 or 8 bytes), sign included.
inline std::int64_t longAt(std::string_view record, std::size_t offset,
                           std::size_t width) {
  return width == 8 ? longOfWidthAt<8>(record, offset)
                    : longOfWidthAt<4>(record, offset);
}

// The field's text up to its NUL; nothing when the field holds no NUL.
inline bool textAt(std::string_view record, TextField field,
                   std::string_view& text) {
  std::string_view area = record.substr(field.offset, field.width);
  std::size_t end = area.find('\0');
  if (end == std::string_view::npos) return false;
  text = area.substr(0, end);
  return true;
}

// Stores value as width little-endian bytes at offset, for files made in
// tests and benchmarks.
inline void putLittleEndian(char* record, std::size_t offset, std::size_t width,
                            std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = static_cast<char>(value >> (8 * i) & 0xff);
  }
}

}  // namespace korvan::fbb

#endif  // KORVAN_IMPORTERS_FBB_WP_FORMAT_H_
