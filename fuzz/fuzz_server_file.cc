// FBB's server file, as korvan-mail reads it: any bytes give a sender call
// sign of letters and digits and a request from the fixed set, or a
// refusal; the request line built from them scans back into exactly those
// fields. fbb.conf's import path is read from the same bytes.
#include <string>

#include "adapters/fbb_mail.h"
#include "adapters/request_words.h"
#include "driver/request_line.h"
#include "fuzz_support.h"

using korvan::fuzz::require;

namespace {

bool isCallSign(const std::string& call) {
  if (call.empty() || call.size() > korvan::kLongestCallSign) return false;
  for (char c : call) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  require(!korvan::importPathOf(bytes).empty(), "an import path");
  korvan::StatusOr<korvan::ServerMessage> reading =
      korvan::readServerFile(bytes);
  require(reading.isOk() || reading.status().words() != "trouble",
          "a message or a problem in words");
  if (!reading.isOk()) return 0;
  const korvan::ServerMessage& message = reading.value();
  require(isCallSign(message.callSign), "the sender is letters and digits");
  if (message.words.meaning != korvan::WordsMeaning::kRequest) return 0;
  const korvan::Request& request = message.words.request;
  korvan::Text line = korvan::requestLineFor("K1N1", message.callSign, request);
  korvan::RequestFields fields =
      korvan::scanRequestLine(korvan::readRequestLine(line));
  require(fields.answerable, "the request line is answered");
  require(fields.replyFileName == "K1N1.OUT", "the reply name");
  require(fields.callSign == message.callSign, "the call sign");
  require(fields.commandWord == request.commandWord &&
              (fields.commandWord == "AT" || fields.commandWord == "TO"),
          "the command word");
  require(fields.argument == request.argument && fields.argument.size() <= 1,
          "the argument");
  return 0;
}
