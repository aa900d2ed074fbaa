// The callbook conversation over the multiplex interrupt, as both sides
// speak it: AL selects the function under the multiplex id in AH, and the
// request and reply buffers have fixed layouts.
#ifndef KORVAN_CALLBOOK_CALLBOOK_FORMAT_H_
#define KORVAN_CALLBOOK_CALLBOOK_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace korvan {

// AL on the way in: the installation check, or a request in the buffers.
inline constexpr std::uint8_t kInstallationCheck = 0x00;
inline constexpr std::uint8_t kRequestFunction = 0x01;
// AL on the way back from the installation check when a callbook is there.
inline constexpr std::uint8_t kResidentAnswer = 0x01;

// The first byte of a request: the preliminary request, or the request for
// a call sign's record.
inline constexpr char kPreliminaryRequestCode = 0x03;
inline constexpr char kCallSignRequestCode = 0x04;

// The call-sign request: its code, four 00h bytes, "?" and the call sign
// in upper case, then 500 blanks and a 00h.
inline constexpr std::size_t kQuestionMarkOffset = 5;
inline constexpr std::size_t kCallSignOffset = 6;
inline constexpr std::size_t kRequestPadding = 500;

// The replies: 100 bytes for the preliminary request, 600 for a call sign,
// whose name field is 12 bytes from byte 70.
inline constexpr std::size_t kPreliminaryReplySize = 100;
inline constexpr std::size_t kCallSignReplySize = 600;
inline constexpr std::size_t kNameOffset = 70;
inline constexpr std::size_t kNameFieldWidth = 12;

static_assert(kCallSignOffset == kQuestionMarkOffset + 1);
static_assert(kNameOffset + kNameFieldWidth <= kCallSignReplySize);

}  // namespace korvan

#endif  // KORVAN_CALLBOOK_CALLBOOK_FORMAT_H_
