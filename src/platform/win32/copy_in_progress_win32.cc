/*
 * Shares the copy's process and temporary name between the code that copies and the handler that
 * abandons the copy, through atomics and a SignalSafePath. Since begin, running and end do nothing
 * before keepForStop, it has to be called before the copy starts.
 */
#include "platform/win32/copy_in_progress_win32.h"

#include <atomic>

#include "platform/signal_safe_path.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan::copy_in_progress {
namespace {

constexpr std::size_t kLongestPath = 32768;
// How long the handler waits for the ended copy to let go of its file.
constexpr DWORD kEndWaitMilliseconds = 2000;

std::atomic<bool> kept{false};
SignalSafePath<wchar_t, kLongestPath> temporaryFile;
std::atomic<HANDLE> process{nullptr};

}  // namespace

void keepForStop() { kept.store(true); }

void begin(const std::wstring& temporary) {
  if (kept.load()) temporaryFile.set(temporary);
}

void running(HANDLE copyProcess) {
  if (kept.load()) process.store(copyProcess);
}

void end() {
  if (!kept.load()) return;
  process.store(nullptr);
  temporaryFile.set({});
}

void abandon() {
  if (HANDLE copying = process.load()) {
    systemCalls().terminateProcess(copying, 1);
    // TerminateProcess can return before the process is gone, hence the wait; once it runs out,
    // the delete is tried regardless.
    systemCalls().waitForSingleObject(copying, kEndWaitMilliseconds);
  }
  if (const wchar_t* temporary = temporaryFile.get()) {
    systemCalls().deleteFile(temporary);
  }
}

}  // namespace korvan::copy_in_progress
