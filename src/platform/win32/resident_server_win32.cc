/*
 * Serves one named pipe: the constructor refuses a pipe already served and starts catching console
 * events, open() claims the first pipe instance, and serve() then accepts callers until a stop
 * signal. Each accepted instance moves to a worker thread that reads one call, asks the handler
 * under a mutex and writes the answer, while the loop makes the next instance. Console events
 * arrive on another thread and reach the loop through a queue and an event, both kept at namespace
 * scope because the console handler takes no context. open() must come before serve(), since it
 * alone asks to be the pipe's first instance.
 */
#include "platform/win32/resident_server_win32.h"

#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/multiplex_format.h"
#include "platform/tool_services/resident_answer.h"
#include "platform/win32/dos_names_win32.h"
#include "platform/win32/system_calls_win32.h"
#include "platform/win32/windows_error_words_win32.h"

namespace korvan {
namespace {

constexpr DWORD kPipeBufferSize = 64 * 1024;
// How long a console close, log-off or shutdown waits for the server to stop.
constexpr DWORD kStopGraceMs = 4000;
// While every caller slot is taken, the server looks this often for a free
// one.
constexpr DWORD kBusyPauseMs = 10;

// Guards queuedSignals and signalEvent, which the console handler's thread and the serving thread
// share.
std::mutex signalMutex;
std::deque<int> queuedSignals;
HANDLE signalEvent = nullptr;
// Set by ~ServerSignals to release a console handler that is holding the process open.
HANDLE stoppedEvent = nullptr;

// Windows runs this on a thread of its own, so it may block on the mutex or the wait while the
// server goes on. Returning TRUE keeps the default handler, which would end the process, from
// running.
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      ServerSignals::queue(SIGINT);
      return TRUE;
    case CTRL_BREAK_EVENT:
      ServerSignals::queue(SIGBREAK);
      return TRUE;
    default:
      // The process ends when this returns: the server gets its time to
      // stop first.
      ServerSignals::queue(SIGTERM);
      if (stoppedEvent != nullptr) {
        systemCalls().waitForSingleObject(stoppedEvent, kStopGraceMs);
      }
      return TRUE;
  }
}

// One caller, served on its own thread.
struct Worker {
  std::thread thread;
  // The thread sets this as its last step, so reap(false) joins it without a long wait.
  std::atomic<bool> done{false};
};

std::optional<Frame> readCall(HANDLE pipe, Deadline deadline) {
  return readFrame(FrameKind::kCall,
                   [pipe, deadline](std::span<std::uint8_t> bytes) {
                     return readAllBefore(pipe, bytes, deadline);
                   });
}

// A handler that fails leaves the caller without an answer, which the caller
// reads as nobody resident. After the answer the caller's end is awaited, so
// that the pipe is not torn down under an answer not yet read.
void serveCaller(HANDLE pipe, Multiplex& handler, std::mutex& handlerMutex,
                 Deadline deadline) {
  std::optional<Frame> call = readCall(pipe, deadline);
  if (!call) return;
  std::optional<std::vector<std::uint8_t>> answer;
  try {
    // The lock covers the handler alone. Reading and writing stay outside it, so a slow pipe does
    // not keep other callers from the handler.
    std::lock_guard lock(handlerMutex);
    answer = answerFrameFor(*call, handler);
  } catch (...) {
    return;
  }
  if (!answer || !writeAllBefore(pipe, *answer, deadline)) return;
  std::uint8_t more;
  readAllBefore(pipe, std::span(&more, 1), deadline);
}

// Acts on the queued signals up to the first that stops the server:
// SIGBREAK reloads. The stop signal, or 0.
int takeSignals(ServerSignals& signals, const std::function<void()>& reload) {
  // With SIGBREAK, SIGBREAK, SIGINT queued this reloads twice and returns SIGINT; whatever follows
  // the SIGINT stays queued.
  while (std::optional<int> signal = signals.take()) {
    if (*signal != SIGBREAK) return *signal;
    reload();
  }
  return 0;
}

std::string withWindowsError(const std::string& what, DWORD error) {
  return what + ": " + windowsErrorWords(error);
}

ResidentServerOptions withPrefix(ResidentServerOptions options) {
  if (options.directory.empty()) options.directory = multiplexPipePrefix();
  return options;
}

// Whether a program serves the pipe right now.
bool someoneServes(const std::wstring& name) {
  // The wait is 1 ms because 0 would ask for the pipe's default time. Errors other than the three
  // below, such as a timeout while all instances are busy, count as served.
  if (systemCalls().waitNamedPipe(name.c_str(), 1)) return true;
  DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_BAD_PATHNAME &&
         error != ERROR_INVALID_NAME;
}

}  // namespace

// The manual-reset event stays signalled until take() empties the queue. Signals queued before
// this object existed are dropped.
ServerSignals::ServerSignals()
    : event_(systemCalls().createEvent(nullptr, TRUE, FALSE, nullptr)) {
  if (!event_.valid()) {
    throw ResidentFailure(
        withWindowsError("cannot catch console events", GetLastError()));
  }
  {
    std::lock_guard lock(signalMutex);
    queuedSignals.clear();
    signalEvent = event_.get();
  }
  // Made before the handler is registered, so the first close event already finds it. If creation
  // fails the handler returns without waiting.
  stoppedEvent = systemCalls().createEvent(nullptr, TRUE, FALSE, nullptr);
  systemCalls().setConsoleCtrlHandler(onConsoleEvent, TRUE);
}

ServerSignals::~ServerSignals() {
  // From here on a handler waiting in onConsoleEvent may return and Windows may end the process,
  // so the server's own stopping must be done by now.
  if (stoppedEvent != nullptr) systemCalls().setEvent(stoppedEvent);
  systemCalls().setConsoleCtrlHandler(onConsoleEvent, FALSE);
  // Cleared under the lock before event_ is closed, so a late queue() cannot signal a dead handle.
  std::lock_guard lock(signalMutex);
  signalEvent = nullptr;
}

std::optional<int> ServerSignals::take() {
  std::lock_guard lock(signalMutex);
  if (queuedSignals.empty()) return std::nullopt;
  int signal = queuedSignals.front();
  queuedSignals.pop_front();
  // Reset under the same lock that queue() sets it under; otherwise a signal queued between the
  // check and the reset would lose its wake-up.
  if (queuedSignals.empty()) systemCalls().resetEvent(event_.get());
  return signal;
}

void ServerSignals::queue(int signal) {
  std::lock_guard lock(signalMutex);
  queuedSignals.push_back(signal);
  if (signalEvent != nullptr) systemCalls().setEvent(signalEvent);
}

std::unique_ptr<ResidentServer> claimResidentServer(
    ResidentServerOptions options, ServerLog log) {
  return std::make_unique<ResidentServerWin32>(std::move(options),
                                               std::move(log));
}

ResidentServerWin32::ResidentServerWin32(ResidentServerOptions options,
                                         ServerLog log)
    : options_(withPrefix(std::move(options))),
      log_(std::move(log)),
      name_(multiplexPipeName(options_.directory, options_.id)) {
  // Checked before signals_ is made, so a refused start leaves console handling alone. Another
  // program may still take the pipe before open(), whose first-instance flag then settles it.
  if (someoneServes(wideName(name_))) throw ResidentFailure(alreadyServed());
  signals_.emplace();
}

std::string ResidentServerWin32::alreadyServed() const {
  return alreadyServedText(options_.id, name_);
}

void ResidentServerWin32::open() { waiting_ = newInstance(true); }

// Makes one overlapped instance with this user's security. The descriptor is allocated by Windows
// and must go back through localFree on success and failure alike.
UniqueHandle ResidentServerWin32::newInstance(bool first) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!systemCalls().convertSecurityDescriptor(
          ownPipeSecurity().c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    throw ResidentFailure(withWindowsError(
        "cannot make the security of " + name_, GetLastError()));
  }
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  security.lpSecurityDescriptor = descriptor;
  DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
  // With this flag creation fails if the pipe already exists. Later instances must leave it out,
  // as this server's earlier ones may still be open.
  if (first) openMode |= FILE_FLAG_FIRST_PIPE_INSTANCE;
  UniqueHandle instance(
      systemCalls().createNamedPipe(wideName(name_).c_str(), openMode,
                                    PIPE_TYPE_BYTE | PIPE_READMODE_BYTE |
                                        PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                    PIPE_UNLIMITED_INSTANCES, kPipeBufferSize,
                                    kPipeBufferSize, 0, &security));
  // Saved at once, since localFree may overwrite the last error.
  DWORD error = GetLastError();
  systemCalls().localFree(descriptor);
  if (!instance.valid()) {
    // The first instance is refused while another program holds the pipe.
    if (first && error == ERROR_ACCESS_DENIED) {
      throw ResidentFailure(alreadyServed());
    }
    throw ResidentFailure(
        withWindowsError("cannot create the pipe " + name_, error));
  }
  return instance;
}

std::string ResidentServerWin32::serve(Multiplex& handler,
                                       const std::function<void()>& reload) {
  ServerSignals& signals = *signals_;
  std::mutex handlerMutex;
  std::list<Worker> workers;
  UniqueHandle connected(
      systemCalls().createEvent(nullptr, TRUE, FALSE, nullptr));
  if (!connected.valid()) {
    throw ResidentFailure(withWindowsError(
        "cannot wait for callers on " + name_, GetLastError()));
  }
  // Joins and erases the finished workers, or with all set waits for every one.
  auto reap = [&workers](bool all) {
    for (auto it = workers.begin(); it != workers.end();) {
      if (all || it->done) {
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
  };
  int stopSignal = 0;
  while (stopSignal == 0) {
    reap(false);
    // Reaping comes first, so finished threads no longer count here. Waiting on the signal event
    // rather than sleeping lets a stop or reload cut the pause short.
    if (workers.size() >= options_.callerCount) {
      // More callers wait until an instance is free, as they wait for a
      // busy pipe.
      systemCalls().waitForSingleObject(signals.event(), kBusyPauseMs);
      stopSignal = takeSignals(signals, reload);
      continue;
    }
    // The first pass uses the instance from open(); later ones need a new one once a worker has
    // taken the last.
    if (!waiting_.valid()) waiting_ = newInstance(false);
    OVERLAPPED connecting{};
    // The event is manual-reset and shared by all passes, so each connect starts with it unset.
    systemCalls().resetEvent(connected.get());
    connecting.hEvent = connected.get();
    bool ready = false;
    if (systemCalls().connectNamedPipe(waiting_.get(), &connecting)) {
      ready = true;
    } else if (GetLastError() == ERROR_PIPE_CONNECTED) {
      // The caller came between the creation of the instance and this call. No completion will
      // follow, so the wait below must be skipped.
      ready = true;
    } else if (GetLastError() != ERROR_IO_PENDING) {
      waiting_ = UniqueHandle();  // a broken instance: take a fresh one
      continue;
    }
    while (!ready && stopSignal == 0) {
      // When both are signalled the lower index is reported, so signals are handled before a new
      // caller. After a reload the loop waits on the same pending connect.
      HANDLE watched[] = {signals.event(), connected.get()};
      DWORD woken =
          systemCalls().waitForMultipleObjects(2, watched, FALSE, INFINITE);
      if (woken == WAIT_OBJECT_0 + 1) {
        DWORD ignored = 0;
        ready = systemCalls().getOverlappedResult(waiting_.get(), &connecting,
                                                  &ignored, FALSE) != 0;
        if (!ready) break;
        continue;
      }
      stopSignal = takeSignals(signals, reload);
    }
    if (stopSignal != 0) {
      // Windows may write to connecting until the operation ends, so after the cancel the call
      // below waits (TRUE) before that local goes out of scope.
      systemCalls().cancelIo(waiting_.get(), &connecting);
      DWORD ignored = 0;
      systemCalls().getOverlappedResult(waiting_.get(), &connecting, &ignored,
                                        TRUE);
      break;
    }
    if (!ready) {
      waiting_ = UniqueHandle();
      continue;
    }
    // A list keeps its elements in place, so the thread's reference to done stays valid while
    // other workers are added or erased.
    Worker& worker = workers.emplace_back();
    // One fixed point in time covers the read, the write and the final wait, so a caller cannot
    // gain time by sending slowly.
    Deadline deadline = std::chrono::steady_clock::now() + options_.callerLimit;
    worker.thread =
        std::thread([pipe = std::make_shared<UniqueHandle>(std::move(waiting_)),
                     &handler, &handlerMutex, deadline, &done = worker.done] {
          serveCaller(pipe->get(), handler, handlerMutex, deadline);
          done = true;
        });
  }
  // Workers refer to handlerMutex and handler, so all must end before this function returns.
  reap(true);
  return stopSignalName(stopSignal);
}

std::string_view residentServerHelp() {
  return R"(Pipe:
  \\.\pipe\korvan-<SID>-mux-HH, where SID is the user's security id and
  HH the id in upper-case hexadecimal. The pipe is open to this user alone,
  and korvan trusts a pipe only when it belongs to the same user: run the
  callbook as the user the BBS runs as. While another program serves the
  pipe this one refuses to start, before it loads FILE. Each caller gets
  one second for its call.

Console:
  Ctrl-Break       load FILE again; the old database serves until the new
                   one is loaded, and stays when FILE cannot be read or is
                   not served
  Ctrl-C, closing the window, logging off
                   stop
)";
}

}  // namespace korvan
