// The callbook conversation with a resident program whose answers come from
// the fuzzer: the installation answer, then whatever it writes into the
// call-sign reply. Input: one byte (call-sign length in the low four bits,
// SAMAPI length in the high four), the call sign, SAMAPI, the installation
// AX (little-endian), then the reply bytes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "callbook/callbook.h"
#include "common/text.h"
#include "fuzz_support.h"
#include "platform/multiplex.h"
#include "platform/process.h"

using korvan::fuzz::require;

namespace {

// Plays both sides that the callbook lookup talks to: an environment holding a fuzzed SAMAPI and a
// multiplex that answers with fuzzed bytes while recording each call. The input is first split
// into these parts. The reply then goes straight through nameFromReply, and afterwards a whole
// lookup runs against the recording callbook. The recorded calls must show the right requests in
// the right order, and the name that comes out must match one worked out again from the same
// reply.
class FuzzedProcess : public korvan::Process {
 public:
  explicit FuzzedProcess(std::string samapi) : samapi_(std::move(samapi)) {}
  korvan::Text environmentValue(std::string_view name) override {
    return name == "SAMAPI" ? samapi_ : korvan::Text();
  }
  std::int64_t freeMemory() override { return 1 << 20; }

 private:
  std::string samapi_;
};

struct Call {
  bool fullForm;
  korvan::RegisterSet in;
  std::string request;
  std::string replyHandedIn;
};

class FuzzedCallbook : public korvan::Multiplex {
 public:
  FuzzedCallbook(std::uint16_t installationAnswer, std::string_view reply)
      : installationAnswer_(installationAnswer), reply_(reply) {}

  void callInterrupt(const korvan::RegisterSet& in,
                     korvan::RegisterSet& out) override {
    calls.push_back({false, in, "", ""});
    out = in;
    out.ax = installationAnswer_;
  }

  void callInterrupt(const korvan::RegisterSet& in, korvan::RegisterSet& out,
                     std::span<const char> request,
                     std::span<char> reply) override {
    // The reply is recorded before the copy below overwrites it, so the checks can see the blanks
    // the caller handed in.
    calls.push_back({true, in, std::string(request.begin(), request.end()),
                     std::string(reply.begin(), reply.end())});
    out = in;
    // AX comes back as the installation answer after requests too, so a lookup that built its next
    // request from returned registers would fail the AX checks.
    out.ax = installationAnswer_;
    // The copy stops at the shorter of the two: 80 fuzzed bytes fill the first 80 of a 100-byte
    // reply and leave its last 20 as handed in.
    std::copy_n(reply_.begin(), std::min(reply_.size(), reply.size()),
                reply.begin());
  }

  std::vector<Call> calls;

 private:
  std::uint16_t installationAnswer_;
  // A view into the fuzzer's input, which must outlive this object.
  std::string_view reply_;
};

struct Input {
  std::string callSign;
  std::string samapi;
  std::uint16_t installationAnswer = 0;
  std::string_view reply;
};

// Returns false when the input is too short for its own lengths. A first byte of 65h means a
// 5-byte call sign and a 6-byte SAMAPI, so at least 1 + 5 + 6 + 2 = 14 bytes; whatever follows is
// the reply, possibly empty.
bool split(const std::uint8_t* data, std::size_t size, Input& input) {
  if (size < 3) return false;
  std::size_t callSignLength = data[0] & 0x0F;
  std::size_t samapiLength = data[0] >> 4;
  std::size_t at = 1;
  if (size < at + callSignLength + samapiLength + 2) return false;
  const char* bytes = reinterpret_cast<const char*>(data);
  input.callSign.assign(bytes + at, callSignLength);
  at += callSignLength;
  input.samapi.assign(bytes + at, samapiLength);
  at += samapiLength;
  input.installationAnswer =
      static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
  at += 2;
  input.reply = std::string_view(bytes + at, size - at);
  return true;
}

bool onlyAxSet(const korvan::RegisterSet& registers, std::uint16_t ax) {
  korvan::RegisterSet expected;
  expected.ax = ax;
  return registers == expected;
}

void checkName(const std::string& name, std::string_view reply) {
  require(name.size() <= 11, "a name of at most 11 bytes");
  if (name.empty()) return;
  // 82 is 70 + 11 + 1: the name's offset, its longest length and the closing 00h. This bound keeps
  // the reads of the reply below within range.
  require(reply.size() >= 82, "a name only from a whole name field");
  require(name.front() == korvan::upperCaseByte(name.front()),
          "the first byte is upper case");
  require(korvan::lowerCase(name.substr(1)) == name.substr(1),
          "the rest is lower case");
  require(korvan::upperCase(name) ==
              korvan::upperCase(reply.substr(70, name.size())),
          "the name is the name field");
  require(reply[70 + name.size()] == '\0', "the name ends at a 00h byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  Input input;
  if (!split(data, size, input)) return 0;

  // The direct call sees replies of any length, including those under 82 bytes; the lookup below
  // passes on a buffer of 600 bytes.
  checkName(korvan::nameFromReply(input.reply, input.callSign), input.reply);

  FuzzedProcess process(input.samapi);
  FuzzedCallbook callbook(input.installationAnswer, input.reply);
  // Goes in as the call sign and is replaced by the name when a callbook answers.
  std::string name = input.callSign;
  korvan::lookUpCallbookName(process, callbook, name);

  std::uint16_t id = korvan::multiplexIdFromText(input.samapi);
  const auto& calls = callbook.calls;
  require(!calls.empty() && !calls[0].fullForm &&
              onlyAxSet(calls[0].in, static_cast<std::uint16_t>(id << 8)),
          "the installation check comes first, AX = id * 256");
  // Resident means AL = 01h and AH not zero: 9901h counts, while 0001h and 9900h do not.
  bool resident = (input.installationAnswer & 0xFF) == 0x01 &&
                  (input.installationAnswer >> 8) != 0;
  if (!resident) {
    require(calls.size() == 1, "nothing more is asked of an absent callbook");
    require(name == input.callSign, "the call sign stays as it was");
    return 0;
  }
  std::uint16_t requestAx = static_cast<std::uint16_t>(id << 8 | 1);
  // The count is checked before calls[1] and calls[2] are read.
  require(calls.size() == 3, "a resident callbook gets both requests");
  require(calls[1].fullForm && onlyAxSet(calls[1].in, requestAx) &&
              calls[1].request == "\x03" &&
              calls[1].replyHandedIn == std::string(100, ' '),
          "the preliminary request");
  require(calls[2].fullForm && onlyAxSet(calls[2].in, requestAx) &&
              calls[2].request == korvan::callSignRequest(input.callSign) &&
              calls[2].replyHandedIn == std::string(600, ' '),
          "the call-sign request");
  require(calls[2].request.size() == input.callSign.size() + 507,
          "the call-sign request is L + 507 bytes");

  // Rebuilds the 600-byte buffer as the lookup saw it: fuzzed bytes over blanks, cut at 600.
  std::string reply(600, ' ');
  std::copy_n(input.reply.begin(),
              std::min<std::size_t>(input.reply.size(), 600), reply.begin());
  require(name == korvan::nameFromReply(reply, input.callSign),
          "the name comes from the reply the callbook left");
  checkName(name, reply);
  return 0;
}
