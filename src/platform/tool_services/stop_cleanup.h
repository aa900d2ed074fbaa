// A file the program removes should it be stopped by a signal (SIGTERM,
// SIGHUP, or SIGINT from a terminal) while the file is there: a reply file
// half written or not yet taken. The signal then ends the program as it
// would have. A signal the program was started to ignore stays ignored.
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_STOP_CLEANUP_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_STOP_CLEANUP_H_

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace korvan {

// One file at a time, in place of the one before; the empty path: none. A
// relative path is taken against the current directory when the signal
// comes.
void removeOnStop(std::string_view path);

// What such a program left when it was killed outright: removes from the
// current directory every entry but a directory whose name matches and
// which was last changed more than age ago (a link itself, not what it
// names). The names removed.
std::vector<Text> removeStaleFiles(
    const std::function<bool(std::string_view name)>& matches,
    std::chrono::seconds age);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_STOP_CLEANUP_H_
