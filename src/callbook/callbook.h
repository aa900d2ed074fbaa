// The user's name from the callbook resident program, asked over the
// multiplex interrupt under the id that SAMAPI names. Nothing is reported:
// when no callbook answers, the call sign stays as it was.
#ifndef KORVAN_CALLBOOK_CALLBOOK_H_
#define KORVAN_CALLBOOK_CALLBOOK_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "platform/multiplex.h"
#include "platform/process.h"

namespace korvan {

inline constexpr std::uint8_t kDefaultMultiplexId = 0x99;

// The multiplex id a text names: its number taken to the nearest whole
// number (halfway to even); the default id when there is no positive number
// or it lies outside 1 to 255.
std::uint8_t multiplexIdFromText(std::string_view text);

// The call-sign request for a call sign: 04h, four 00h, "?", the call sign in
// upper case, 500 blanks and a closing 00h.
Text callSignRequest(std::string_view callSign);

// The name a 600-byte call-sign reply gives for the call sign, capitalised;
// the empty text when the reply does not hold the call sign or no usable name.
Text nameFromReply(std::string_view reply, std::string_view callSign);

// The multiplex id the callbook is asked under: SAMAPI from the environment,
// read by multiplexIdFromText.
std::uint8_t callbookMultiplexId(Process& process);

// The installation check: whether a resident callbook answers under id.
bool callbookIsResident(Multiplex& multiplex, std::uint8_t id);

// name holds the call sign on entry. On return it holds the callbook's name
// for it, the empty text when the callbook is resident but gives no name, or
// the call sign untouched when no callbook is resident. Each look-up is a
// conversation of its own, with the time limit the multiplex gives one.
void lookUpCallbookName(Process& process, Multiplex& multiplex, Text& name);

}  // namespace korvan

#endif  // KORVAN_CALLBOOK_CALLBOOK_H_
