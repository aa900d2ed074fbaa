// The caller's side of the multiplex transport, whatever carries it: each
// interrupt call is one call frame out and one answer frame back, to the
// resident program of the call's multiplex id (AH). Anything short of a
// well-formed answer from a trusted peer within the conversation's deadline
// reads as "nobody resident": the registers come back as they were handed in
// and no buffer is written. The transport is the subclass's.
#ifndef KORVAN_PLATFORM_MULTIPLEX_CALLER_H_
#define KORVAN_PLATFORM_MULTIPLEX_CALLER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "platform/multiplex.h"
#include "platform/multiplex_format.h"

namespace korvan {

using Deadline = std::chrono::steady_clock::time_point;

// How long one conversation with a resident program may take, and how long
// the resident program gives one caller.
inline constexpr std::chrono::milliseconds kConversationLimit{1000};

// Milliseconds left until deadline: 0 once it has passed.
int millisecondsLeft(Deadline deadline);

// Where the caller takes the time from: the steady clock but in tests.
using ClockReading = std::function<Deadline()>;

class MultiplexCaller : public Multiplex {
 public:
  // A conversation's deadline is limit after its first call.
  explicit MultiplexCaller(std::chrono::milliseconds limit,
                           ClockReading now = std::chrono::steady_clock::now)
      : limit_(limit), now_(std::move(now)) {}

  void callInterrupt(const RegisterSet& in, RegisterSet& out) override;
  void callInterrupt(const RegisterSet& in, RegisterSet& out,
                     std::span<const char> request,
                     std::span<char> reply) override;
  // The next call sets a new deadline.
  void startConversation() override { deadline_.reset(); }

 protected:
  // Sends call to the resident program of id and returns its answer frame,
  // or nothing. May throw; whatever it throws is nobody resident.
  virtual std::optional<Frame> answerFrom(std::uint8_t id,
                                          std::span<const std::uint8_t> call,
                                          Deadline deadline) = 0;

 private:
  std::optional<Frame> exchange(InterruptForm form, const RegisterSet& in,
                                std::span<const char> request,
                                std::span<const char> reply) noexcept;
  Deadline deadline();

  std::chrono::milliseconds limit_;
  ClockReading now_;
  std::optional<Deadline> deadline_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_MULTIPLEX_CALLER_H_
