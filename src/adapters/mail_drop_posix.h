// FBB's import file on POSIX. The lock is mail.lck beside the import file,
// created exclusively (as FBB's own tools do) and removed once the message
// is in; a lock held by another writer is waited for, up to a limit. A
// message that cannot be written whole is cut off again before the lock is
// given back.
#ifndef KORVAN_ADAPTERS_MAIL_DROP_POSIX_H_
#define KORVAN_ADAPTERS_MAIL_DROP_POSIX_H_

#include <chrono>

#include "adapters/mail_drop.h"

namespace korvan {

class PosixMailDrop : public MailDrop {
 public:
  PosixMailDrop(Text importPath, std::chrono::milliseconds lockWait);
  Text post(std::string_view message) override;

  const Text& lockPath() const { return lockPath_; }

 private:
  Text takeLock();
  Text append(std::string_view message);

  Text importPath_;
  Text lockPath_;
  std::chrono::milliseconds lockWait_;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_MAIL_DROP_POSIX_H_
