// The locked append-only file on POSIX: the lock file is created with
// O_EXCL, as FBB's own tools do, and the message is synced before the lock
// goes.
#ifndef KORVAN_PLATFORM_POSIX_LOCKED_APPEND_FILE_POSIX_H_
#define KORVAN_PLATFORM_POSIX_LOCKED_APPEND_FILE_POSIX_H_

#include <chrono>

#include "platform/tool_services/locked_append_file.h"

namespace korvan {

class PosixLockedAppendFile : public LockedAppendFile {
 public:
  PosixLockedAppendFile(Text path, Text lockPath,
                        std::chrono::milliseconds lockWait,
                        LockHeldNotice whenHeld = {});
  Status append(std::string_view message) override;

 private:
  Text takeLock();
  Text appendWhole(std::string_view message);

  Text path_;
  Text lockPath_;
  std::chrono::milliseconds lockWait_;
  LockHeldNotice whenHeld_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_LOCKED_APPEND_FILE_POSIX_H_
