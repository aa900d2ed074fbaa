// Where a reply message is queued for the host BBS: appended whole to its
// import file under the host's lock, so that the host never imports half a
// message.
#ifndef KORVAN_ADAPTERS_MAIL_DROP_H_
#define KORVAN_ADAPTERS_MAIL_DROP_H_

#include <chrono>
#include <memory>
#include <ostream>
#include <string_view>

#include "common/status.h"
#include "common/text.h"
#include "platform/tool_services/locked_append_file.h"

namespace korvan {

class MailDrop {
 public:
  virtual ~MailDrop() = default;
  // Appends the message, or tells why not.
  virtual Status post(std::string_view message) = 0;
};

// The lock FBB takes for its import file: the file's name with its
// extension replaced by ".lck" (mail.in -> mail.lck, OTHER.IN -> OTHER.lck,
// mail.in.x -> mail.in.lck), or ".lck" added to a name without one
// (mailin -> mailin.lck). A dot in a directory's name is no extension.
Text fbbLockPathOf(std::string_view importPath);

// FBB's import file, under the lock FBB takes for it. A lock found held is
// told as a line of korvan-mail's log before it is waited for.
class FbbMailDrop : public MailDrop {
 public:
  FbbMailDrop(Text importPath, std::chrono::milliseconds lockWait,
              std::ostream& log);
  Status post(std::string_view message) override;

  const Text& lockPath() const { return lockPath_; }

 private:
  Text lockPath_;
  std::unique_ptr<LockedAppendFile> file_;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_MAIL_DROP_H_
