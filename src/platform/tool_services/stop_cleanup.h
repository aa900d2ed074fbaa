// A file the program removes should it be stopped by a signal (SIGTERM,
// SIGHUP, or SIGINT from a terminal) while the file is there: a reply file
// half written or not yet taken. From the first such file on, a stop also
// ends a working copy under way and removes its temporary file, which
// would otherwise stay as large as the white pages. The signal then ends
// the program as it would have. A signal the program was started to ignore
// stays ignored. (What a program killed outright leaves: stale_files.h.)
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_STOP_CLEANUP_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_STOP_CLEANUP_H_

#include <string_view>

namespace korvan {

// One file at a time, in place of the one before; the empty path: none. A
// relative path is taken against the current directory when the signal
// comes.
void removeOnStop(std::string_view path);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_STOP_CLEANUP_H_
