/*
 * Asks a resident callbook, through the multiplex interrupt, for the name that belongs to a call
 * sign. lookUpCallbookName runs the conversation: it takes the id from the environment, checks
 * that a callbook answers there, sends two requests and reads the name out of the second reply.
 */
#include "callbook/callbook.h"

#include <cmath>

#include "callbook/callbook_format.h"
#include "common/number_text.h"

namespace korvan {
namespace {

// The id goes into the high byte and the function into the low one: id C8h with function 01h gives
// C801h.
std::uint16_t functionAx(std::uint8_t id, std::uint8_t function) {
  return static_cast<std::uint16_t>(id << 8 | function);
}

bool answersAsResident(std::uint16_t ax) {
  return (ax & 0xff) == kResidentAnswer && (ax >> 8) != 0;
}

// The name field: the bytes before the first 00h among its 12 bytes.
Text nameField(std::string_view reply) {
  std::string_view field = reply.substr(kNameOffset, kNameFieldWidth);
  std::size_t end = field.find('\0');
  // A field with no 00h in its 12 bytes counts as no name, not as a full one.
  if (end == std::string_view::npos) return Text();
  return Text(field.substr(0, end));
}

Text capitalised(const Text& name) {
  if (name.empty()) return name;
  return name.substr(0, 1) + lowerCase(name.substr(1));
}

}  // namespace

std::uint8_t multiplexIdFromText(std::string_view text) {
  double value = numberFromText(text);
  // Written as a negation so that NaN also takes the default.
  if (!(value > 0)) return kDefaultMultiplexId;
  // Rounding comes before the range check: 0.5 becomes 0 and 255.5 becomes 256, and both give the
  // default.
  double id = roundHalfToEven(value);
  if (id < 1 || id > 255) return kDefaultMultiplexId;
  return static_cast<std::uint8_t>(id);
}

Text callSignRequest(std::string_view callSign) {
  Text request;
  request += kCallSignRequestCode;
  request.append(4, '\0');
  request += '?';
  request += upperCase(callSign);
  request.append(kRequestPadding, kBlank);
  request += '\0';
  return request;
}

Text nameFromReply(std::string_view reply, std::string_view callSign) {
  Text foldedReply = upperCase(reply);
  if (foldedReply.find(upperCase(callSign)) == Text::npos) return Text();
  // Checked before nameField, whose substr would throw or cut the field short on a smaller reply.
  if (foldedReply.size() < kNameOffset + kNameFieldWidth) return Text();
  return capitalised(nameField(foldedReply));
}

// The conversation: the installation check in the short form, then, only for
// a resident callbook, always both requests in the full form.
std::uint8_t callbookMultiplexId(Process& process) {
  return multiplexIdFromText(process.environmentValue("SAMAPI"));
}

bool callbookIsResident(Multiplex& multiplex, std::uint8_t id) {
  RegisterSet in;
  RegisterSet out;
  in.ax = functionAx(id, kInstallationCheck);
  multiplex.callInterrupt(in, out);
  return answersAsResident(out.ax);
}

// name goes in as the call sign and comes out as the name found, or empty when the reply does not
// fit. With no resident callbook it keeps the call sign.
void lookUpCallbookName(Process& process, Multiplex& multiplex, Text& name) {
  multiplex.startConversation();
  std::uint8_t id = callbookMultiplexId(process);
  if (!callbookIsResident(multiplex, id)) return;

  RegisterSet in;
  RegisterSet out;
  in.ax = functionAx(id, kRequestFunction);
  const char preliminaryRequest[] = {kPreliminaryRequestCode};
  Text preliminaryReply(kPreliminaryReplySize, kBlank);
  multiplex.callInterrupt(in, out, preliminaryRequest, preliminaryReply);

  Text request = callSignRequest(name);
  Text reply(kCallSignReplySize, kBlank);
  multiplex.callInterrupt(in, out, request, reply);
  name = nameFromReply(reply, name);
}

}  // namespace korvan
