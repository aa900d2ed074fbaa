// The multiplex interrupt on POSIX: each call is one exchange of frames with
// the resident program that listens on the Unix socket of the call's
// multiplex id (AH). Anything short of a well-formed answer from a trusted
// peer within the conversation's deadline reads as "nobody resident": the
// registers come back as they were handed in and no buffer is written.
#ifndef KORVAN_PLATFORM_MULTIPLEX_POSIX_H_
#define KORVAN_PLATFORM_MULTIPLEX_POSIX_H_

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "platform/multiplex.h"
#include "platform/multiplex_format.h"
#include "platform/multiplex_socket_posix.h"

namespace korvan {

class MultiplexPosix : public Multiplex {
 public:
  // The sockets of multiplexSocketDirectory().
  MultiplexPosix();
  // The sockets of directory; the conversation's deadline is limit after its
  // first call.
  explicit MultiplexPosix(std::string directory,
                          std::chrono::milliseconds limit = kConversationLimit);

  void callInterrupt(const RegisterSet& in, RegisterSet& out) override;
  void callInterrupt(const RegisterSet& in, RegisterSet& out,
                     std::span<const char> request,
                     std::span<char> reply) override;

 private:
  std::optional<Frame> exchange(InterruptForm form, const RegisterSet& in,
                                std::span<const char> request,
                                std::span<const char> reply) noexcept;
  std::optional<Frame> answerOnSocket(const std::string& path,
                                      std::span<const std::uint8_t> call,
                                      Deadline deadline);
  Deadline deadline();

  std::string directory_;
  std::chrono::milliseconds limit_;
  std::optional<Deadline> deadline_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_MULTIPLEX_POSIX_H_
