// The help reply: the sysop's KORVAN.REP from the home directory, copied
// line by line into the reply file and closed by the signature line; or a
// fixed notice when the sysop has provided no help file.
#ifndef KORVAN_DRIVER_HELP_REPLY_H_
#define KORVAN_DRIVER_HELP_REPLY_H_

#include <string_view>

#include "driver/run.h"

namespace korvan {

inline constexpr std::string_view kHelpFileName = "KORVAN.REP";
inline constexpr std::string_view kMissingHelpNotice =
    "The help file has not been provided by the sysop at this time";

// Writes the help reply. With the notice, the reply file is left open for
// the normal end to close.
void writeHelpReply(Run& run);

}  // namespace korvan

#endif  // KORVAN_DRIVER_HELP_REPLY_H_
