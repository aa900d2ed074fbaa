// The two binary files of LinFBB that tests read back, as Debian's 64-bit
// build of FBB 7.0.11 writes them (structures written with fwrite, packed
// with 2-byte alignment, little-endian, longs of 8 bytes, strings ended by a
// NUL). Only the fields the tests look at are named; every read goes through
// the byte helpers below. The test side keeps its own small reading, so that
// a test of an importer never checks the importer against itself.
//
// data/dirmes.sys, the message index: a header record (its number field is
// the last message number), then one record a message. A record whose type
// byte is 0 is unused. The message text is data/mail/mailD/m_NNNNNN.mes,
// where NNNNNN is the number in six digits and D its last digit; it holds
// the body only, with CR LF line ends. The size field counts the body with
// LF line ends. Bytes 163 to 185 (flags and forwarding masks) and 202 to 221
// are not read.
//
//   offset size  field
//        0    1  type (P private, B bulletin, T traffic, A acknowledgement)
//        1    1  status (N new, Y read, $ bulletin, F forwarded, K killed,
//                A archived)
//        2    8  number
//       10    8  size
//       18    8  date (Unix seconds)
//       26    7  BBS the message came from
//       33   41  route, the @ field
//       74    7  from
//       81    7  to
//       88   13  BID or MID
//      101   61  title
//      162    1  data flag: not 0 when FBB took the message for binary data
//      186    8  creation date
//      194    8  date of the last status change
//
// data/wp/wp.sys, the white pages: no header record, one record a call. The
// "first" fields are the active ones, the "second" ones the pending update.
//
//   offset size  field
//        0    7  call sign
//        7   13  name
//       20    1  unused
//       21    1  changed: U, G or I when updated since the last
//                housekeeping, else 0
//       22    2  times seen
//       24    8  date of the first part (last modification)
//       32    8  date of the second part (last seen)
//       40   41  first home BBS
//       81   41  second home BBS
//      122    9  first zip
//      131    9  second zip
//      140   31  first QTH
//      171   31  second QTH
#ifndef KORVAN_TESTS_SUPPORT_FBB_FORMAT_H_
#define KORVAN_TESTS_SUPPORT_FBB_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvan::testing::fbb {

// A text field: where it starts and how many bytes it has, its NUL
// included.
struct TextField {
  std::size_t offset;
  std::size_t width;
};

inline constexpr std::size_t kMessageRecordSize = 222;
inline constexpr std::size_t kMessageTypeOffset = 0;
inline constexpr std::size_t kMessageStatusOffset = 1;
inline constexpr std::size_t kMessageNumberOffset = 2;
inline constexpr std::size_t kMessageSizeOffset = 10;
inline constexpr std::size_t kMessageDateOffset = 18;
inline constexpr TextField kMessageFromBbs = {26, 7};
inline constexpr TextField kMessageRoute = {33, 41};
inline constexpr TextField kMessageFrom = {74, 7};
inline constexpr TextField kMessageTo = {81, 7};
inline constexpr TextField kMessageBid = {88, 13};
inline constexpr TextField kMessageTitle = {101, 61};
inline constexpr std::size_t kMessageDataFlagOffset = 162;
inline constexpr std::size_t kMessageCreatedOffset = 186;
inline constexpr std::size_t kMessageStatusChangedOffset = 194;

static_assert(kMessageNumberOffset == kMessageStatusOffset + 1);
static_assert(kMessageSizeOffset == kMessageNumberOffset + 8);
static_assert(kMessageDateOffset == kMessageSizeOffset + 8);
static_assert(kMessageFromBbs.offset == kMessageDateOffset + 8);
static_assert(kMessageRoute.offset ==
              kMessageFromBbs.offset + kMessageFromBbs.width);
static_assert(kMessageFrom.offset ==
              kMessageRoute.offset + kMessageRoute.width);
static_assert(kMessageTo.offset == kMessageFrom.offset + kMessageFrom.width);
static_assert(kMessageBid.offset == kMessageTo.offset + kMessageTo.width);
static_assert(kMessageTitle.offset == kMessageBid.offset + kMessageBid.width);
static_assert(kMessageTitle.offset + kMessageTitle.width ==
              kMessageDataFlagOffset);
static_assert(kMessageStatusChangedOffset == kMessageCreatedOffset + 8);
static_assert(kMessageStatusChangedOffset + 8 + 20 == kMessageRecordSize);

inline constexpr std::size_t kWhitePagesRecordSize = 202;
inline constexpr TextField kWhitePagesCall = {0, 7};
inline constexpr TextField kWhitePagesName = {7, 13};
inline constexpr std::size_t kWhitePagesChangedOffset = 21;
inline constexpr std::size_t kWhitePagesSeenOffset = 22;
inline constexpr std::size_t kWhitePagesFirstDateOffset = 24;
inline constexpr std::size_t kWhitePagesSecondDateOffset = 32;
inline constexpr TextField kWhitePagesFirstHomeBbs = {40, 41};
inline constexpr TextField kWhitePagesSecondHomeBbs = {81, 41};
inline constexpr TextField kWhitePagesFirstZip = {122, 9};
inline constexpr TextField kWhitePagesSecondZip = {131, 9};
inline constexpr TextField kWhitePagesFirstQth = {140, 31};
inline constexpr TextField kWhitePagesSecondQth = {171, 31};

static_assert(kWhitePagesName.offset ==
              kWhitePagesCall.offset + kWhitePagesCall.width);
static_assert(kWhitePagesChangedOffset ==
              kWhitePagesName.offset + kWhitePagesName.width + 1);
static_assert(kWhitePagesSeenOffset == kWhitePagesChangedOffset + 1);
static_assert(kWhitePagesFirstDateOffset == kWhitePagesSeenOffset + 2);
static_assert(kWhitePagesSecondDateOffset == kWhitePagesFirstDateOffset + 8);
static_assert(kWhitePagesFirstHomeBbs.offset ==
              kWhitePagesSecondDateOffset + 8);
static_assert(kWhitePagesSecondHomeBbs.offset ==
              kWhitePagesFirstHomeBbs.offset + kWhitePagesFirstHomeBbs.width);
static_assert(kWhitePagesFirstZip.offset ==
              kWhitePagesSecondHomeBbs.offset + kWhitePagesSecondHomeBbs.width);
static_assert(kWhitePagesSecondZip.offset ==
              kWhitePagesFirstZip.offset + kWhitePagesFirstZip.width);
static_assert(kWhitePagesFirstQth.offset ==
              kWhitePagesSecondZip.offset + kWhitePagesSecondZip.width);
static_assert(kWhitePagesSecondQth.offset ==
              kWhitePagesFirstQth.offset + kWhitePagesFirstQth.width);
static_assert(kWhitePagesSecondQth.offset + kWhitePagesSecondQth.width ==
              kWhitePagesRecordSize);

// Readers of one record; offsets are within the record, which the caller
// has checked holds the whole field.
inline std::uint8_t byteAt(std::string_view record, std::size_t offset) {
  return static_cast<std::uint8_t>(record[offset]);
}

inline std::uint64_t littleEndianAt(std::string_view record, std::size_t offset,
                                    std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i > 0; --i) {
    value = (value << 8) | byteAt(record, offset + i - 1);
  }
  return value;
}

inline std::uint16_t unsigned16At(std::string_view record, std::size_t offset) {
  return static_cast<std::uint16_t>(littleEndianAt(record, offset, 2));
}

inline std::int64_t signed64At(std::string_view record, std::size_t offset) {
  return static_cast<std::int64_t>(littleEndianAt(record, offset, 8));
}

// The text up to its NUL, or the whole field when it has none.
inline std::string textAt(std::string_view record, TextField field) {
  std::string_view bytes = record.substr(field.offset, field.width);
  return std::string(bytes.substr(0, bytes.find('\0')));
}

}  // namespace korvan::testing::fbb

#endif  // KORVAN_TESTS_SUPPORT_FBB_FORMAT_H_
