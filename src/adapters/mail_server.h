// korvan-mail's work for one server file of FBB: read the request from it,
// answer it in the BBS directory, queue the reply message to the sender and
// remove the file.
#ifndef KORVAN_ADAPTERS_MAIL_SERVER_H_
#define KORVAN_ADAPTERS_MAIL_SERVER_H_

#include <ostream>
#include <string_view>

#include "adapters/answerer.h"
#include "adapters/mail_drop.h"
#include "platform/host_access.h"

namespace korvan {

struct MailServerParts {
  HostAccess& host;
  Answerer& answerer;
  MailDrop& drop;
  std::ostream& errors;  // trouble, one line each
};

inline constexpr int kMailAnswered = 0;
inline constexpr int kMailTrouble = 1;

// The exit code for FBB: kMailAnswered once the reply is queued (FBB then
// kills the request message), kMailTrouble otherwise (FBB tells the sysop).
// Both paths must be absolute: the BBS directory is entered on the way.
int answerServerFile(std::string_view serverFilePath,
                     std::string_view bbsDirectory, MailServerParts parts);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_MAIL_SERVER_H_
