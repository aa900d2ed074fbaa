/*
 * Removes an unfinished file when a signal stops the program, then lets the signal take its
 * default effect. removeOnStop() installs the handlers at the first path that is not empty and
 * records the path the handler will unlink.
 */
#include <limits.h>
#include <signal.h>

#include <array>
#include <cerrno>

#include "platform/posix/copy_in_progress_posix.h"
#include "platform/posix/system_calls_posix.h"
#include "platform/signal_safe_path.h"
#include "platform/tool_services/stop_cleanup.h"

namespace korvan {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGHUP, SIGINT};

SignalSafePath<char, PATH_MAX> removedFile;

void onStop(int signal) {
  int savedErrno = errno;
  copy_in_progress::abandon();
  if (const char* path = removedFile.get()) systemCalls().unlink(path);
  errno = savedErrno;
  // The handler was reset on entry: the signal now does what it would have.
  systemCalls().raise(signal);
}

void catchStopSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  copy_in_progress::keepForStop();
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : kStopSignals) {
    struct sigaction before {};
    // A signal that was ignored from the start, as SIGHUP is under nohup, stays ignored.
    if (systemCalls().sigaction(signal, nullptr, &before) != 0 ||
        before.sa_handler == SIG_IGN) {
      continue;
    }
    systemCalls().sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void removeOnStop(std::string_view path) {
  if (!path.empty()) catchStopSignals();
  removedFile.set(path);
}

}  // namespace korvan
