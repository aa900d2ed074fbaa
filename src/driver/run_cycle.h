// One run from start to end: the request line, the stale reply file, the
// configuration and the answer. Every failure on the way ends in the error
// trap; every end leaves the process to exit with code 0.
#ifndef KORVAN_DRIVER_RUN_CYCLE_H_
#define KORVAN_DRIVER_RUN_CYCLE_H_

#include <string_view>

#include "platform/platform.h"

namespace korvan {

// The error number of the failure the trap reported on the console, 0 for
// a run that ended without one: a reply file that such a run left may be
// cut short (a full disk), which an adapter must not send as whole.
int runKorvan(Platform& platform, std::string_view commandTail);

}  // namespace korvan

#endif  // KORVAN_DRIVER_RUN_CYCLE_H_
