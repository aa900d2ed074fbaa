// One run from start to end: the request line, the stale reply file, the
// configuration and the answer. Every failure on the way ends in the error
// trap; every end leaves the process to exit with code 0.
#ifndef KORVAN_DRIVER_RUN_CYCLE_H_
#define KORVAN_DRIVER_RUN_CYCLE_H_

#include <string_view>

#include "platform/platform.h"

namespace korvan {

void runKorvan(Platform& platform, std::string_view commandTail);

}  // namespace korvan

#endif  // KORVAN_DRIVER_RUN_CYCLE_H_
