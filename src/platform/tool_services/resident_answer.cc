/*
 * Hands one call frame to the handler and encodes what it left as the answer; a short call gets no
 * reply bytes.
 */
#include "platform/tool_services/resident_answer.h"

namespace korvan {

std::optional<std::vector<std::uint8_t>> answerFrameFor(const Frame& call,
                                                        Multiplex& handler) {
  // Starts as the caller's registers, for the handler to change.
  RegisterSet out = call.registers;
  if (call.form == InterruptForm::kShort) {
    handler.callInterrupt(call.registers, out);
    return encodeFrame(FrameKind::kAnswer, call.form, out, {}, {});
  }
  std::vector<char> reply = call.reply;
  handler.callInterrupt(call.registers, out, call.request, reply);
  return encodeFrame(FrameKind::kAnswer, call.form, out, {}, reply);
}

}  // namespace korvan
