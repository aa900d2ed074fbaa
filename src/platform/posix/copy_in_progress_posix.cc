/*
 * Keeps the running copy's pid and its temporary file's path in globals that a signal handler
 * reads through abandon. begin, running and end update them, and do nothing until keepForStop has
 * been called.
 */
#include "platform/posix/copy_in_progress_posix.h"

#include <limits.h>
#include <signal.h>

#include <atomic>

#include "platform/posix/system_calls_posix.h"
#include "platform/signal_safe_path.h"

namespace korvan::copy_in_progress {
namespace {

std::atomic<bool> kept{false};
SignalSafePath<char, PATH_MAX> temporaryFile;
std::atomic<pid_t> program{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

}  // namespace

void keepForStop() { kept.store(true); }

void begin(const std::string& temporary) {
  if (kept.load()) temporaryFile.set(temporary);
}

void running(pid_t copyProgram) {
  if (kept.load()) program.store(copyProgram);
}

void end() {
  if (!kept.load()) return;
  program.store(0);
  temporaryFile.set({});
}

void abandon() {
  // 0 means that no cp is running; kill with pid 0 would signal the caller's whole process group.
  if (pid_t copying = program.load(); copying > 0) {
    systemCalls().kill(copying, SIGTERM);
  }
  if (const char* temporary = temporaryFile.get()) {
    systemCalls().unlink(temporary);
  }
}

}  // namespace korvan::copy_in_progress
