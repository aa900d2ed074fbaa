// The multiplex interrupt on Windows: the resident program of each multiplex
// id serves a named pipe of its own (see multiplex_pipe_win32.h).
#ifndef KORVAN_PLATFORM_WIN32_MULTIPLEX_WIN32_H_
#define KORVAN_PLATFORM_WIN32_MULTIPLEX_WIN32_H_

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "platform/multiplex_caller.h"

namespace korvan {

class MultiplexWin32 : public MultiplexCaller {
 public:
  // The pipes of multiplexPipePrefix().
  MultiplexWin32();
  // The pipes whose names begin with prefix; the conversation's deadline is
  // limit after its first call.
  explicit MultiplexWin32(std::string prefix,
                          std::chrono::milliseconds limit = kConversationLimit);

 protected:
  std::optional<Frame> answerFrom(std::uint8_t id,
                                  std::span<const std::uint8_t> call,
                                  Deadline deadline) override;

 private:
  std::string prefix_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_MULTIPLEX_WIN32_H_
