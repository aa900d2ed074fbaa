// Where a reply message is queued for the host BBS: appended whole to its
// import file under the host's lock, so that the host never imports half a
// message.
#ifndef KORVAN_ADAPTERS_MAIL_DROP_H_
#define KORVAN_ADAPTERS_MAIL_DROP_H_

#include <string_view>

#include "common/text.h"

namespace korvan {

class MailDrop {
 public:
  virtual ~MailDrop() = default;
  // Appends the message; the trouble in plain words, or the empty text.
  virtual Text post(std::string_view message) = 0;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_MAIL_DROP_H_
