/*
 * Answers multiplex calls from the current database. A call-sign request passes from the register
 * check through the request parser to the lookup that fills the reply, and a step that fails
 * leaves the reply untouched. The mutex guards only the pointer to the database; lookups run
 * outside it on a shared, constant database.
 */
#include "resident/resident_callbook.h"

#include <algorithm>
#include <utility>

#include "callbook/callbook_format.h"

namespace korvan {

std::optional<Text> callSignOfRequest(std::span<const char> request) {
  if (request.size() < kCallSignOffset || request[0] != kCallSignRequestCode ||
      request[kQuestionMarkOffset] != '?') {
    return std::nullopt;
  }
  std::string_view callSign(request.data() + kCallSignOffset,
                            request.size() - kCallSignOffset);
  // The closing 00h goes first because the blanks to trim stand before it.
  if (!callSign.empty() && callSign.back() == '\0') callSign.remove_suffix(1);
  return trimRight(callSign);
}

void fillCallSignReply(const CallbookDatabase& database,
                       std::string_view callSign, std::span<char> reply) {
  if (callSign.empty() || callSign.size() > kNameOffset) return;
  std::optional<std::string_view> name = database.nameFor(callSign);
  // Room is checked before the first write, so no reply is half filled. An 11-byte name needs 70 +
  // 11 + 1 = 82 bytes.
  if (!name || reply.size() < kNameOffset + name->size() + 1) return;
  Text upper = upperCase(callSign);
  std::copy(upper.begin(), upper.end(), reply.begin());
  std::copy(name->begin(), name->end(), reply.begin() + kNameOffset);
  reply[kNameOffset + name->size()] = '\0';
}

ResidentCallbook::ResidentCallbook(
    std::uint8_t id, std::shared_ptr<const CallbookDatabase> database)
    : id_(id), database_(std::move(database)) {}

void ResidentCallbook::replaceDatabase(
    std::shared_ptr<const CallbookDatabase> database) {
  std::lock_guard lock(mutex_);
  // The old database leaves in the parameter, so dropping it does not happen under the lock.
  database_.swap(database);
}

std::shared_ptr<const CallbookDatabase> ResidentCallbook::database() const {
  std::lock_guard lock(mutex_);
  return database_;
}

bool ResidentCallbook::addressedWith(const RegisterSet& in,
                                     std::uint8_t function) const {
  // The id is in AH and the function in AL: AX 9900h is id 99h, function 00h.
  return (in.ax >> 8) == id_ && (in.ax & 0xFF) == function;
}

void ResidentCallbook::callInterrupt(const RegisterSet& in, RegisterSet& out) {
  storeShortFormResult(in, out);
  if (addressedWith(in, kInstallationCheck)) {
    out.ax = static_cast<std::uint16_t>(id_ << 8 | kResidentAnswer);
  }
}

// The preliminary request (03h) and unknown requests leave the reply alone.
void ResidentCallbook::callInterrupt(const RegisterSet& in, RegisterSet& out,
                                     std::span<const char> request,
                                     std::span<char> reply) {
  out = in;
  if (!addressedWith(in, kRequestFunction)) return;
  std::optional<Text> callSign = callSignOfRequest(request);
  if (!callSign) return;
  // This copy keeps the database alive until the reply is filled, even when another thread
  // replaces it meanwhile.
  std::shared_ptr<const CallbookDatabase> current = database();
  if (current) fillCallSignReply(*current, *callSign, reply);
}

}  // namespace korvan
