/*
 * Answers multiplex calls on a Unix-domain socket in one poll loop. Constructing the server checks
 * the directory and the socket's place and then catches the signals; open() must bind and listen
 * before serve() runs. serve() takes each caller through reading a header, reading a body and
 * sending the answer, and drops it once it has finished, failed or passed its deadline. Signals
 * reach the loop as bytes in a pipe whose write end sits in a file-wide variable, so the handler
 * touches no server state. Setup faults and a failed poll are thrown as ResidentFailure.
 */
#include "platform/posix/resident_server_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/multiplex_format.h"
#include "platform/posix/system_calls_posix.h"
#include "platform/tool_services/resident_answer.h"

namespace korvan {
namespace {

constexpr std::array<int, 3> kCaughtSignals = {SIGTERM, SIGINT, SIGHUP};

// When the process runs out of descriptors, accepting pauses this long so
// that the listener's readiness does not spin the loop.
constexpr std::chrono::milliseconds kAcceptPause{10};

// File-wide because a signal handler is given nothing but the signal number. It holds the write
// end of the latest ServerSignals, or -1 when there is none, in which case queue() drops the
// signal.
int signalQueueWriteEnd = -1;

void onSignal(int signal) { ServerSignals::queue(signal); }

// One connected caller: its call frame as it arrives, then the answer frame
// as it leaves. bytes never grows past kFrameLimit.
struct Caller {
  UniqueFd fd;
  Deadline deadline;
  // The size of bytes is the goal and done is the progress towards it, for reading and for sending
  // alike. It starts at the header's size, so the first goal is a complete header.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kFrameHeaderSize);
  std::size_t done = 0;
  bool answering = false;
  bool over = false;
};

enum class Progress { kGoing, kFinished, kFailed };

// An interrupted call counts as blocked too: the descriptor is still ready, so the next poll
// reports it again and nothing is lost.
bool wouldBlock(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

// Sends until the frame is out or the socket is full. In the second case done keeps the position,
// and the next POLLOUT resumes from there.
Progress sendAnswer(Caller& caller) {
  while (caller.done < caller.bytes.size()) {
    ssize_t sent =
        systemCalls().send(caller.fd.get(), caller.bytes.data() + caller.done,
                           caller.bytes.size() - caller.done, MSG_NOSIGNAL);
    if (sent < 0)
      return wouldBlock(errno) ? Progress::kGoing : Progress::kFailed;
    caller.done += static_cast<std::size_t>(sent);
  }
  return Progress::kFinished;
}

// A handler that fails leaves the caller without an answer, which the
// caller reads as nobody resident.
Progress answerCall(Caller& caller, Multiplex& handler) {
  std::optional<Frame> call = decodeFrame(caller.bytes, FrameKind::kCall);
  if (!call) return Progress::kFailed;
  std::optional<std::vector<std::uint8_t>> answer;
  try {
    answer = answerFrameFor(*call, handler);
  } catch (...) {
    return Progress::kFailed;
  }
  if (!answer) return Progress::kFailed;
  // The answer takes the call's place in the same buffer, so done must go back to 0 and answering
  // must be set before sending starts. Sending at once spares a short answer another round of
  // poll.
  caller.bytes = std::move(*answer);
  caller.done = 0;
  caller.answering = true;
  return sendAnswer(caller);
}

// Reads no more than the header announces, so a caller can never make the
// server hold more than kFrameLimit bytes for it.
Progress receiveCall(Caller& caller, Multiplex& handler) {
  for (;;) {
    ssize_t got =
        systemCalls().recv(caller.fd.get(), caller.bytes.data() + caller.done,
                           caller.bytes.size() - caller.done, 0);
    // The peer closed before its call was complete, so there is nothing to answer.
    if (got == 0) return Progress::kFailed;
    if (got < 0)
      return wouldBlock(errno) ? Progress::kGoing : Progress::kFailed;
    caller.done += static_cast<std::size_t>(got);
    if (caller.done < caller.bytes.size()) continue;
    // True only when the header has just been completed, because a body makes the buffer longer.
    // With a body of 5 bytes the buffer grows to the header's size plus 5, the loop reads on, and
    // the next time this test is false. A body of 0 falls through and is answered at once.
    if (caller.bytes.size() == kFrameHeaderSize) {
      std::optional<std::size_t> body =
          frameBodyLength(caller.bytes, FrameKind::kCall);
      if (!body) return Progress::kFailed;
      if (*body > 0) {
        caller.bytes.resize(kFrameHeaderSize + *body);
        continue;
      }
    }
    return answerCall(caller, handler);
  }
}

Progress advance(Caller& caller, short revents, Multiplex& handler) {
  // Readiness is tested before the error bits, because a peer that hangs up may leave data that
  // can still be read. POLLHUP alone ends the caller.
  if (caller.answering && (revents & POLLOUT)) return sendAnswer(caller);
  if (!caller.answering && (revents & POLLIN)) {
    return receiveCall(caller, handler);
  }
  if (revents & (POLLERR | POLLHUP | POLLNVAL)) return Progress::kFailed;
  return Progress::kGoing;
}

// The wait ends at the earliest deadline. With a pause ending in 10 ms and a caller due in 700 ms,
// poll waits about 10 ms; with neither, -1 waits until a descriptor is ready or a signal arrives.
int pollTimeout(const std::vector<Caller>& callers,
                std::optional<Deadline> acceptPause) {
  std::optional<Deadline> first = acceptPause;
  for (const Caller& caller : callers) {
    if (!first || caller.deadline < *first) first = caller.deadline;
  }
  return first ? millisecondsLeft(*first) : -1;
}

// Takes the waiting callers up to the limit; false when the process is out
// of descriptors or memory for more.
bool acceptCallers(int listener, const ResidentServerOptions& options,
                   std::vector<Caller>& callers) {
  while (callers.size() < options.callerCount) {
    int fd = systemCalls().accept4(listener, nullptr, nullptr,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // A connection that was aborted while it queued says nothing about the next one, so
      // accepting goes on.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // An empty queue is the normal end and gives true. Any other error gives false, which makes
      // serve() pause accepting.
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    Caller& caller = callers.emplace_back();
    caller.fd = UniqueFd(fd);
    // The deadline is set once, on accepting, and covers the whole exchange; a caller that sends
    // slowly gains no time by it.
    caller.deadline = std::chrono::steady_clock::now() + options.callerLimit;
  }
  return true;
}

// Whether a program is listening on the socket at path right now.
bool someoneListens(const std::string& path) {
  std::optional<sockaddr_un> address = unixSocketAddress(path);
  UniqueFd probe = newStreamSocket();
  if (!address || !probe.valid()) return false;
  if (systemCalls().connect(probe.get(),
                            reinterpret_cast<const sockaddr*>(&*address),
                            sizeof *address) == 0) {
    return true;
  }
  // The probe does not block, so a listener whose queue is full shows up as EAGAIN. That still
  // means somebody listens, and the socket must not be taken for stale.
  return errno == EAGAIN || errno == EINPROGRESS;
}

std::string withReason(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

// Fills in the default directory before the constructor builds path_ from it.
ResidentServerOptions withDirectory(ResidentServerOptions options) {
  if (options.directory.empty()) options.directory = multiplexSocketDirectory();
  return options;
}

}  // namespace

ServerSignals::ServerSignals() : previousWriteEnd_(signalQueueWriteEnd) {
  int ends[2];
  if (systemCalls().pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw ResidentFailure(withReason("cannot catch signals", errno));
  }
  readEnd_ = UniqueFd(ends[0]);
  writeEnd_ = UniqueFd(ends[1]);
  // Set before the handlers are installed, so that a signal arriving right after sigaction finds
  // the new pipe.
  signalQueueWriteEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes interrupted calls such as read, but poll still returns EINTR, so serve()
  // wakes either way.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    systemCalls().sigaction(kCaughtSignals[i], &action, &previous_[i]);
  }
}

// Puts back the earlier handlers and write end. The pipe's descriptors are members and close only
// after this body, when the variable no longer names them.
ServerSignals::~ServerSignals() {
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    systemCalls().sigaction(kCaughtSignals[i], &previous_[i], nullptr);
  }
  signalQueueWriteEnd = previousWriteEnd_;
}

std::optional<int> ServerSignals::take() {
  unsigned char signal = 0;
  // The read end does not block, so an empty pipe gives nothing and ends the loop in serve().
  if (systemCalls().read(readEnd_.get(), &signal, 1) != 1) return std::nullopt;
  return signal;
}

void ServerSignals::queue(int signal) {
  // The handler may interrupt code that is about to read errno, so the value is put back after the
  // write. The write end does not block either: a full pipe drops the signal instead of hanging
  // the handler.
  int savedErrno = errno;
  if (signalQueueWriteEnd >= 0) {
    unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t written =
        systemCalls().write(signalQueueWriteEnd, &byte, 1);
  }
  errno = savedErrno;
}

std::unique_ptr<ResidentServer> claimResidentServer(
    ResidentServerOptions options, ServerLog log) {
  return std::make_unique<ResidentServerPosix>(std::move(options),
                                               std::move(log));
}

ResidentServerPosix::ResidentServerPosix(ResidentServerOptions options,
                                         ServerLog log)
    : options_(withDirectory(std::move(options))),
      log_(std::move(log)),
      path_(multiplexSocketPath(options_.directory, options_.id)) {
  claimDirectory();
  // Called for its exceptions alone: a live server or something that is no socket stops the
  // program here. A stale socket stays in place until open().
  staleSocketLeft();
  signals_.emplace();
}

ResidentServerPosix::~ResidentServerPosix() {
  // Without a listener this object has bound nothing, so whatever is at the path is not its own to
  // remove.
  if (!listener_.valid()) return;
  struct stat info;
  // Device and inode identify the socket made by bind. If another server has since replaced it,
  // they differ and that server's socket stays.
  if (systemCalls().lstat(path_.c_str(), &info) == 0 &&
      S_ISSOCK(info.st_mode) && info.st_dev == socketDevice_ &&
      info.st_ino == socketInode_) {
    systemCalls().unlink(path_.c_str());
  }
}

std::string ResidentServerPosix::alreadyServed() const {
  return alreadyServedText(options_.id, path_);
}

void ResidentServerPosix::claimDirectory() {
  const std::string& directory = options_.directory;
  // An existing directory is accepted here and goes through the same trust check as a new one.
  if (systemCalls().mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    throw ResidentFailure(
        withReason("cannot create the socket directory " + directory, errno));
  }
  if (!socketDirectoryIsTrusted(directory)) {
    throw ResidentFailure(
        "the socket directory " + directory +
        " is not trusted: it must be a directory (not a link) owned by this "
        "user and writable by nobody else");
  }
}

bool ResidentServerPosix::staleSocketLeft() {
  struct stat info;
  if (systemCalls().lstat(path_.c_str(), &info) != 0) return false;
  if (!S_ISSOCK(info.st_mode)) {
    throw ResidentFailure(path_ + " is in the way and is no socket");
  }
  if (someoneListens(path_)) throw ResidentFailure(alreadyServed());
  return true;
}

void ResidentServerPosix::removeStaleSocket() {
  // A socket that has vanished in the meantime is as good as removed, so ENOENT is no failure.
  if (systemCalls().unlink(path_.c_str()) != 0 && errno != ENOENT) {
    throw ResidentFailure(
        withReason("cannot remove the stale socket " + path_, errno));
  }
  log_("removed the stale socket " + path_);
}

void ResidentServerPosix::open() {
  // Looks again, since another program may have begun to listen after the constructor looked.
  if (staleSocketLeft()) removeStaleSocket();
  listenOnSocket();
}

void ResidentServerPosix::listenOnSocket() {
  std::optional<sockaddr_un> address = unixSocketAddress(path_);
  if (!address) {
    throw ResidentFailure("the socket path " + path_ + " is too long");
  }
  UniqueFd listener = newStreamSocket();
  if (!listener.valid()) {
    throw ResidentFailure(withReason("cannot make a socket", errno));
  }
  if (systemCalls().bind(listener.get(),
                         reinterpret_cast<const sockaddr*>(&*address),
                         sizeof *address) != 0) {
    // bind refuses a path that exists, so a program that took the place after the check above is
    // found here.
    if (errno == EADDRINUSE) throw ResidentFailure(alreadyServed());
    throw ResidentFailure(withReason("cannot bind " + path_, errno));
  }
  // Ownership moves before listen, so that if listen fails, the destructor sees a valid listener
  // and removes the socket file.
  listener_ = std::move(listener);
  struct stat info;
  if (systemCalls().lstat(path_.c_str(), &info) == 0) {
    socketDevice_ = info.st_dev;
    socketInode_ = info.st_ino;
  }
  if (systemCalls().listen(listener_.get(), SOMAXCONN) != 0) {
    throw ResidentFailure(withReason("cannot listen on " + path_, errno));
  }
}

std::string ResidentServerPosix::serve(Multiplex& handler,
                                       const std::function<void()>& reload) {
  ServerSignals& signals = *signals_;
  std::vector<Caller> callers;
  std::optional<Deadline> acceptPause;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (acceptPause && *acceptPause <= now) acceptPause.reset();
    bool accepting = !acceptPause && callers.size() < options_.callerCount;
    // poll skips a descriptor of -1. The listener's slot therefore stays while accepting is off,
    // and the callers always begin at index 2.
    std::vector<pollfd> watched = {
        {signals.fd(), POLLIN, 0},
        {accepting ? listener_.get() : -1, POLLIN, 0}};
    for (const Caller& caller : callers) {
      short events = caller.answering ? POLLOUT : POLLIN;
      watched.push_back({caller.fd.get(), events, 0});
    }
    int ready = systemCalls().poll(watched.data(), watched.size(),
                                   pollTimeout(callers, acceptPause));
    // After EINTR the revents are still 0, so the round goes on to the queued signals and finds no
    // caller ready.
    if (ready < 0 && errno != EINTR) {
      throw ResidentFailure(
          withReason("cannot wait for callers on " + path_, errno));
    }

    // Signals come before callers. A stop returns at once, leaving unfinished callers unanswered;
    // SIGHUP reloads within the loop, so callers wait and their deadlines keep running.
    while (std::optional<int> signal = signals.take()) {
      if (*signal != SIGHUP) return stopSignalName(*signal);
      reload();
    }

    now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < callers.size(); ++i) {
      // callers has not changed since watched was built, so caller i matches entry i + 2. Erasing
      // and accepting come after this loop for that reason.
      Caller& caller = callers[i];
      Progress progress = advance(caller, watched[i + 2].revents, handler);
      caller.over = progress != Progress::kGoing || caller.deadline <= now;
    }
    std::erase_if(callers, [](const Caller& caller) { return caller.over; });

    if (accepting && (watched[1].revents & POLLIN) &&
        !acceptCallers(listener_.get(), options_, callers)) {
      acceptPause = std::chrono::steady_clock::now() + kAcceptPause;
    }
  }
}

std::string_view residentServerHelp() {
  return R"(Socket:
  $XDG_RUNTIME_DIR/korvan/mux-HH when XDG_RUNTIME_DIR holds an absolute
  path, else /tmp/korvan-<uid>/mux-HH; HH is the id in upper-case
  hexadecimal. The directory is created mode 0700; a directory that is a
  link, belongs to another user or is writable by group or others is
  refused, and so is korvan: run the callbook as the user korvan runs as,
  with the same XDG_RUNTIME_DIR. A stale socket is removed; while another
  program answers on the socket this one refuses to start, before it loads
  FILE. Each caller gets one second for its call.

Signals:
  SIGHUP           load FILE again; the old database serves until the new
                   one is loaded, and stays when FILE cannot be read or is
                   not served
  SIGTERM, SIGINT  remove the socket and stop
)";
}

}  // namespace korvan
