// The resident callbook program's answers to the multiplex interrupt: the
// installation check gets AL = 01h under its own multiplex id, a call-sign
// request gets the call sign at byte 0 of the reply and its name at byte 70,
// ended by 00h. Everything else, and every call sign it does not know, is
// answered as nobody resident would: registers and reply as handed in.
#ifndef KORVAN_RESIDENT_RESIDENT_CALLBOOK_H_
#define KORVAN_RESIDENT_RESIDENT_CALLBOOK_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "common/text.h"
#include "platform/multiplex.h"
#include "resident/callbook_database.h"

namespace korvan {

// The call sign a call-sign request carries (code 04h, four bytes, "?", the
// call sign, then blanks and a closing 00h), or nothing when the request is
// none. The blanks after the call sign are not part of it.
std::optional<Text> callSignOfRequest(std::span<const char> request);

// Writes the call sign and its name into a call-sign reply when database
// knows the call sign and the reply has room; otherwise leaves the reply.
void fillCallSignReply(const CallbookDatabase& database,
                       std::string_view callSign, std::span<char> reply);

class ResidentCallbook : public Multiplex {
 public:
  ResidentCallbook(std::uint8_t id,
                   std::shared_ptr<const CallbookDatabase> database);

  // Answers from database from the next call on. Safe while another thread
  // is answering calls.
  void replaceDatabase(std::shared_ptr<const CallbookDatabase> database);
  std::shared_ptr<const CallbookDatabase> database() const;
  std::uint8_t id() const { return id_; }

  void callInterrupt(const RegisterSet& in, RegisterSet& out) override;
  void callInterrupt(const RegisterSet& in, RegisterSet& out,
                     std::span<const char> request,
                     std::span<char> reply) override;

 private:
  bool addressedWith(const RegisterSet& in, std::uint8_t function) const;

  std::uint8_t id_;
  mutable std::mutex mutex_;
  std::shared_ptr<const CallbookDatabase> database_;
};

}  // namespace korvan

#endif  // KORVAN_RESIDENT_RESIDENT_CALLBOOK_H_
