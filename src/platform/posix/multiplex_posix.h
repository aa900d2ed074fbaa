// The multiplex interrupt on POSIX: the resident program of each multiplex
// id listens on a Unix socket of its own.
#ifndef KORVAN_PLATFORM_POSIX_MULTIPLEX_POSIX_H_
#define KORVAN_PLATFORM_POSIX_MULTIPLEX_POSIX_H_

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "platform/multiplex_caller.h"
#include "platform/posix/multiplex_socket_posix.h"

namespace korvan {

class MultiplexPosix : public MultiplexCaller {
 public:
  // The sockets of multiplexSocketDirectory().
  MultiplexPosix();
  // The sockets of directory; the conversation's deadline is limit after its
  // first call.
  explicit MultiplexPosix(std::string directory,
                          std::chrono::milliseconds limit = kConversationLimit);

 protected:
  std::optional<Frame> answerFrom(std::uint8_t id,
                                  std::span<const std::uint8_t> call,
                                  Deadline deadline) override;

 private:
  std::string directory_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_MULTIPLEX_POSIX_H_
