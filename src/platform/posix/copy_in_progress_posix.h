// The working copy under way, for a program that removes its files when it
// is stopped (tool_services/stop_cleanup.h): its signal handler stops cp
// and removes the temporary file that was to become the working copy. Until
// such a program asks, nothing is kept: korvan itself catches no signal,
// and a server of many sessions at once, whose runs end before it stops,
// removes nothing on a stop.
#ifndef KORVAN_PLATFORM_POSIX_COPY_IN_PROGRESS_POSIX_H_
#define KORVAN_PLATFORM_POSIX_COPY_IN_PROGRESS_POSIX_H_

#include <sys/types.h>

#include <string>

namespace korvan::copy_in_progress {

// From now on the copies of this process are kept here.
void keepForStop();

// By the command interpreter: the temporary file made, cp running (0 once
// it has ended), and the copy over (the file renamed or removed).
void begin(const std::string& temporary);
void running(pid_t copyProgram);
void end();

// From a signal handler (async-signal-safe): stops cp, then removes the
// temporary file; cp, stopped first, cannot make it again.
void abandon();

}  // namespace korvan::copy_in_progress

#endif  // KORVAN_PLATFORM_POSIX_COPY_IN_PROGRESS_POSIX_H_
