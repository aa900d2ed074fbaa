// A host's import file, that messages are appended to whole under a lock
// file its reader honours: the lock is created exclusively and removed once
// the message is in; a lock held by another is waited for, up to a limit. A
// message that cannot be written whole is cut off again before the lock is
// given back, so that the reader never takes half a message. Whoever waits
// may be told, once a message, that the lock is held (before the wait).
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_LOCKED_APPEND_FILE_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_LOCKED_APPEND_FILE_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "common/status.h"
#include "common/text.h"

namespace korvan {

class LockedAppendFile {
 public:
  virtual ~LockedAppendFile() = default;
  // Appends the message, or tells why not.
  virtual Status append(std::string_view message) = 0;
};

// Called when an append finds the lock held by another, before it waits.
using LockHeldNotice = std::function<void()>;

// The file at path (created when missing), locked by lockPath.
std::unique_ptr<LockedAppendFile> lockedAppendFile(
    Text path, Text lockPath, std::chrono::milliseconds lockWait,
    LockHeldNotice whenHeld = {});

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_LOCKED_APPEND_FILE_H_
