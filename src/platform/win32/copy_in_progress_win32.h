// The working copy under way, for a program that removes its files when it
// is stopped (tool_services/stop_cleanup.h): its console handler ends the
// copy's command interpreter and removes the temporary file that was to
// become the working copy. Until such a program asks, nothing is kept:
// korvan itself catches no console event, and a server of many sessions at
// once, whose runs end before it stops, removes nothing on a stop.
#ifndef KORVAN_PLATFORM_WIN32_COPY_IN_PROGRESS_WIN32_H_
#define KORVAN_PLATFORM_WIN32_COPY_IN_PROGRESS_WIN32_H_

#include <windows.h>

#include <string>

namespace korvan::copy_in_progress {

// From now on the copies of this process are kept here.
void keepForStop();

// By the command interpreter: the temporary file made, the copy's process
// running (null once it has ended, before its handle is closed), and the
// copy over (the file renamed or removed).
void begin(const std::wstring& temporary);
void running(HANDLE copyProcess);
void end();

// From the console handler: ends the copy's process, waits a moment for
// it, then removes the temporary file (which the copy holds while it runs).
void abandon();

}  // namespace korvan::copy_in_progress

#endif  // KORVAN_PLATFORM_WIN32_COPY_IN_PROGRESS_WIN32_H_
