// The resident callbook as korvan-callbook serves it: any bytes arriving on
// its socket, read as a call frame and, when they are one, answered by the
// resident program over a small database. The answer must encode, keep the
// registers and the reply's size, and change the reply only to serve a call
// sign the database knows, in the places the call-sign reply gives.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "fuzz_support.h"
#include "platform/multiplex.h"
#include "platform/multiplex_format.h"
#include "resident/callbook_database.h"
#include "resident/resident_callbook.h"

using korvan::fuzz::require;

namespace {

// Decodes the input as a call frame and drops it if it is none. A short-form call can only change
// registers, so just those are compared. A full-form call has its expected reply worked out here
// from the request and the database, and the callbook's reply must match it byte for byte before
// it is encoded as an answer. The database and the callbook are built once and shared by all
// inputs, so serving one call must not affect the next.
constexpr std::uint8_t kId = 0x99;
constexpr std::uint16_t kInstallationAx = kId << 8;
constexpr std::uint16_t kRequestAx = kId << 8 | 0x01;
constexpr std::size_t kCallSignOffset = 6;
constexpr std::size_t kNameOffset = 70;

// The entries cover the edges: a lower-case call sign, blanks inside a call sign and a name, a
// name longer than is served, and a call sign of the greatest length.
std::shared_ptr<const korvan::CallbookDatabase> smallDatabase() {
  auto database = std::make_shared<korvan::CallbookDatabase>();
  database->add("Q1ABC", "JOHN");
  database->add("q9xyz", "MARY ANN");
  database->add("Q7QW", "ALBERTINA ROSE");  // served cut to 11 bytes
  database->add(std::string(korvan::kLongestCallSign, 'L'), "LONG");
  database->add("N0 SPACE", "BLANK");
  return database;
}

// What a call-sign request leaves after its call sign: blanks, and at most
// one 00h at the very end.
bool onlyPaddingAfter(std::string_view rest) {
  // Only one 00h is taken off; a second one, or one among the blanks, makes the test fail.
  if (!rest.empty() && rest.back() == '\0') rest.remove_suffix(1);
  return rest.find_first_not_of(' ') == std::string_view::npos;
}

std::optional<korvan::Text> checkedCallSign(const std::vector<char>& request) {
  std::optional<korvan::Text> callSign = korvan::callSignOfRequest(request);
  // Worked out from the bytes alone, as a second opinion on callSignOfRequest. The size test comes
  // first so that bytes 0 and 5 exist.
  bool isRequest = request.size() >= kCallSignOffset && request[0] == 0x04 &&
                   request[5] == '?';
  require(callSign.has_value() == isRequest,
          "a call-sign request is 04h, four bytes, then \"?\"");
  if (!callSign) return std::nullopt;
  std::string_view after(request.data() + kCallSignOffset,
                         request.size() - kCallSignOffset);
  require(after.substr(0, callSign->size()) == *callSign,
          "the call sign is taken as it stands in the request");
  require(callSign->empty() || callSign->back() != ' ',
          "the blanks after the call sign are not part of it");
  require(onlyPaddingAfter(after.substr(callSign->size())),
          "only blanks and the final 00h follow the call sign");
  return callSign;
}

void checkShortForm(korvan::ResidentCallbook& callbook,
                    const korvan::Frame& call) {
  // Starts as a copy of the registers handed in, so a callbook that ignores the call passes for
  // other AX values.
  korvan::RegisterSet out = call.registers;
  callbook.callInterrupt(call.registers, out);
  korvan::RegisterSet expected = call.registers;
  // Only 9900h is answered, with 9901h; the same value serves as the request AX. A call for
  // another id, such as 9800h, must come back unchanged.
  if (call.registers.ax == kInstallationAx) expected.ax = kRequestAx;
  require(out == expected,
          "the installation check is answered with AL = 01h, and nothing "
          "else changes a register");
}

// The caller must have made sure that the reply has room for the name and its 00h, as the copies
// below do not check.
void checkServedReply(std::string_view callSign, std::string_view name,
                      const std::vector<char>& in,
                      const std::vector<char>& out) {
  std::vector<char> expected = in;
  korvan::Text upper = korvan::upperCase(callSign);
  std::copy(upper.begin(), upper.end(), expected.begin());
  std::copy(name.begin(), name.end(), expected.begin() + kNameOffset);
  expected[kNameOffset + name.size()] = '\0';
  require(out == expected,
          "the call sign at byte 0 and the name ended by 00h at byte 70, "
          "all else as handed in");
}

void checkFullForm(korvan::ResidentCallbook& callbook,
                   const korvan::CallbookDatabase& database,
                   const korvan::Frame& call) {
  korvan::RegisterSet out = call.registers;
  // The callbook writes into a copy, so call.reply keeps the bytes handed in for comparison.
  std::vector<char> reply = call.reply;
  callbook.callInterrupt(call.registers, out, call.request, reply);
  require(out == call.registers, "a request changes no register");
  require(reply.size() == call.reply.size(), "the reply keeps its size");
  // Runs for every full-form call, whatever its AX, so request parsing is also tested on calls for
  // other ids.
  std::optional<korvan::Text> callSign = checkedCallSign(call.request);
  std::optional<std::string_view> name;
  // Name stays unset for another AX, a request that is not for a call sign, or an empty call sign;
  // the reply must then be untouched.
  if (call.registers.ax == kRequestAx && callSign && !callSign->empty()) {
    name = database.nameFor(*callSign);
  }
  // The 1 is for the closing 00h. JOHN needs 70 + 4 + 1 = 75 bytes, so a reply of 74 must come
  // back as handed in rather than with a cut name.
  if (name && call.reply.size() >= kNameOffset + name->size() + 1) {
    checkServedReply(*callSign, *name, call.reply, reply);
  } else {
    require(reply == call.reply,
            "a reply is left as handed in unless a known call sign is "
            "asked for under this id and the reply has room for its name");
  }
  std::optional<std::vector<std::uint8_t>> answer = korvan::encodeFrame(
      korvan::FrameKind::kAnswer, call.form, out, {}, reply);
  require(answer.has_value(), "every answer fits a frame");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // The same object is given to the callbook and used for the expected names, so both sides answer
  // from the same entries.
  static const std::shared_ptr<const korvan::CallbookDatabase> database =
      smallDatabase();
  static korvan::ResidentCallbook callbook(kId, database);

  std::optional<korvan::Frame> call = korvan::decodeFrame(
      std::span<const std::uint8_t>(data, size), korvan::FrameKind::kCall);
  if (!call) return 0;
  if (call->form == korvan::InterruptForm::kShort) {
    checkShortForm(callbook, *call);
  } else {
    checkFullForm(callbook, *database, *call);
  }
  return 0;
}
