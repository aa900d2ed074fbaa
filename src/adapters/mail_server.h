// korvan-mail's work for one server file of FBB: read the request from it,
// answer it in the BBS directory, queue the reply message to the sender and
// remove the file. When korvan cannot answer (its run fails, the BBS
// directory cannot be entered) the sender gets a message saying so, and the
// sysop the reason on standard error.
#ifndef KORVAN_ADAPTERS_MAIL_SERVER_H_
#define KORVAN_ADAPTERS_MAIL_SERVER_H_

#include <optional>
#include <ostream>
#include <string_view>

#include "adapters/adapter_options.h"
#include "adapters/answerer.h"
#include "adapters/mail_drop.h"
#include "platform/tool_services/host_access.h"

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
// kills the request message), kMailTrouble otherwise (FBB tells the sysop
// "*** SERVER ERROR ***"), also when the sender was told that Korvan is not
// available.
// Both paths must be absolute: the BBS directory is entered on the way.
int answerServerFile(std::string_view serverFilePath,
                     std::string_view bbsDirectory, MailServerParts parts);

// FBB's import file: --mail-in FILE, else the import line of fbb.conf
// (FBBCONF, else kDefaultFbbConf; fbb.conf in it when FBBCONF names a
// directory, as Debian's fbb script sets it), read as it streams. Nothing, once
// errors is told why, when fbb.conf cannot be read or is too long to be FBB's.
std::optional<Text> importFileOf(const AdapterOptions& options,
                                 Process& process, HostAccess& host,
                                 std::ostream& errors);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_MAIL_SERVER_H_
