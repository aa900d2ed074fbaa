// The named-pipe pieces shared by the multiplex caller and the resident
// program's server on Windows: an owned handle, this user's pipe names, the
// security that admits this user alone, the trust in a pipe's server, and
// transfers bounded by a deadline.
//
// The resident program of multiplex id HH serves \\.\pipe\korvan-<SID>-mux-HH,
// SID being its user's security identifier, with a security descriptor that
// this user owns and that grants access to this user alone.
#ifndef KORVAN_PLATFORM_WIN32_MULTIPLEX_PIPE_WIN32_H_
#define KORVAN_PLATFORM_WIN32_MULTIPLEX_PIPE_WIN32_H_

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/multiplex_caller.h"

namespace korvan {

// A handle that is closed when its owner goes.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle();
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept;
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const {
    return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr;
  }
  HANDLE release();

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// This process's user as a string SID ("S-1-5-21-..."), or empty.
std::string currentUserSid();

// The start of this user's pipe names: \\.\pipe\korvan-<SID>.
std::string multiplexPipePrefix();

// The pipe of one multiplex id: prefix-mux-HH, HH in upper-case hexadecimal.
std::string multiplexPipeName(const std::string& prefix, std::uint8_t id);

// The security descriptor, in SDDL, of a pipe that this user owns and that
// admits this user alone.
std::string ownPipeSecurity();

// A user is trusted when it is this user or the system itself.
bool userIsTrusted(PSID user);

// The pipe's server is trusted when the pipe belongs to a trusted user (only
// its creator can have made it so) and, where the system names the process
// that serves it, that process runs as a trusted user.
bool pipeServerIsTrusted(HANDLE pipe);

// Connects to the named pipe before the deadline, for overlapped transfers;
// invalid when nobody serves it.
UniqueHandle connectPipeBefore(const std::string& name, Deadline deadline);

// Writes every byte, or fills bytes completely, before the deadline; false
// on any fault, an early end or the deadline.
bool writeAllBefore(HANDLE pipe, std::span<const std::uint8_t> bytes,
                    Deadline deadline);
bool readAllBefore(HANDLE pipe, std::span<std::uint8_t> bytes,
                   Deadline deadline);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_MULTIPLEX_PIPE_WIN32_H_
