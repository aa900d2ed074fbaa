// What a resident program's server sends back for one call frame: the call
// handed to the resident program, and the registers and reply it left, as
// an answer frame. Shared by the servers of every host system.
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_RESIDENT_ANSWER_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_RESIDENT_ANSWER_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/multiplex.h"
#include "platform/multiplex_format.h"

namespace korvan {

// The answer frame for call, or nothing when it cannot be encoded. Whatever
// the handler throws passes through.
std::optional<std::vector<std::uint8_t>> answerFrameFor(const Frame& call,
                                                        Multiplex& handler);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_RESIDENT_ANSWER_H_
