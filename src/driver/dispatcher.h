// The dispatcher: prepares the run (working copy, free memory, the user's
// name from the callbook) and answers the request in exactly one way.
#ifndef KORVAN_DRIVER_DISPATCHER_H_
#define KORVAN_DRIVER_DISPATCHER_H_

#include "driver/run.h"

namespace korvan {

// The least free memory, in bytes, with which a request is answered.
inline constexpr std::int64_t kLeastFreeMemory = 10000;

// The longest command text the command interpreter takes.
inline constexpr std::size_t kLongestCommandText = 124;

// The DOS command text of the working copy; 14 past the text limit.
Text copyCommandText(const Text& whitePagesFilePath,
                     const Text& workingCopyPath);

// Answers the request, then ends the run (the normal end or the quiet end).
void dispatch(Run& run);

}  // namespace korvan

#endif  // KORVAN_DRIVER_DISPATCHER_H_
