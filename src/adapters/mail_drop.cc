/*
 * Queues replies in FBB's import file: the constructor derives the lock's path and ties it to the
 * file, and post hands each message on to be appended.
 */
#include "adapters/mail_drop.h"

#include <string>
#include <utility>

#include "adapters/adapter_log.h"

namespace korvan {
Text fbbLockPathOf(std::string_view importPath) {
  std::size_t nameStart = importPath.rfind('/');
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  std::size_t dot = importPath.rfind('.');
  // In "/ax.25/mailin" the last dot is at 3 and the name starts at 7, so the name has no extension
  // and ".lck" goes at its end.
  if (dot == std::string_view::npos || dot < nameStart) {
    dot = importPath.size();
  }
  return Text(importPath.substr(0, dot)) + ".lck";
}

// lockPath_ is declared before file_, so it is worked out before importPath is moved away. The
// callback holds this and log by reference; both must live as long as it can be called.
FbbMailDrop::FbbMailDrop(Text importPath, std::chrono::milliseconds lockWait,
                         std::ostream& log)
    : lockPath_(fbbLockPathOf(importPath)),
      file_(lockedAppendFile(
          std::move(importPath), lockPath_, lockWait, [this, lockWait, &log] {
            writeLogLine(log, "korvan-mail", "",
                         "FBB holds " + lockPath_ +
                             "; the reply waits for it, up to " +
                             std::to_string(lockWait.count()) + " ms");
          })) {}

Status FbbMailDrop::post(std::string_view message) {
  return file_->append(message);
}

}  // namespace korvan
