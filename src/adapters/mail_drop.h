// Where a reply message is queued for the host BBS: appended whole to its
// import file under the host's lock, so that the host never imports half a
// message.
#ifndef KORVAN_ADAPTERS_MAIL_DROP_H_
#define KORVAN_ADAPTERS_MAIL_DROP_H_

#include <chrono>
#include <memory>
#include <string_view>

#include "common/text.h"
#include "platform/locked_append_file.h"

namespace korvan {

class MailDrop {
 public:
  virtual ~MailDrop() = default;
  // Appends the message; the trouble in plain words, or the empty text.
  virtual Text post(std::string_view message) = 0;
};

// FBB's import file, under the lock FBB takes for it: mail.lck beside it.
class FbbMailDrop : public MailDrop {
 public:
  FbbMailDrop(Text importPath, std::chrono::milliseconds lockWait);
  Text post(std::string_view message) override;

  const Text& lockPath() const { return lockPath_; }

 private:
  Text lockPath_;
  std::unique_ptr<LockedAppendFile> file_;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_MAIL_DROP_H_
