/*
 * Serves one multiplex id on a Unix socket with a single poll loop that watches the signal pipe,
 * the listener and the connected callers. Construction settles the directory, then a leftover
 * socket, then binds and listens. In the loop a caller moves from reading its call, through the
 * handler, to sending its answer, and is closed once it is finished, failed or past its deadline.
 * The handler runs inside the loop, so the other callers wait while it works. The signal handler
 * only puts a byte on the pipe; the loop acts on it later.
 */
#include "resident/resident_server_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "errors/run_error.h"
#include "platform/error_numbers_posix.h"
#include "platform/multiplex_format.h"
#include "platform/system_calls_posix.h"
#include "resident/resident_answer.h"

namespace korvan {
namespace {

// The positions match those of previous_, which keeps the action each signal had before.
constexpr std::array<int, 3> kCaughtSignals = {SIGTERM, SIGINT, SIGHUP};

// When the process runs out of descriptors, accepting pauses this long so
// that the listener's readiness does not spin the loop.
constexpr std::chrono::milliseconds kAcceptPause{10};

// A signal handler is given no object, so the pipe's write end is kept here; -1 while no
// ServerSignals is alive.
int signalQueueWriteEnd = -1;

void onSignal(int signal) { ServerSignals::queue(signal); }

// One connected caller: its call frame as it arrives, then the answer frame
// as it leaves. bytes never grows past kFrameLimit.
struct Caller {
  UniqueFd fd;
  Deadline deadline;
  // Sized to what is expected, not to what has come: first the header alone, then header and body,
  // then the answer.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kFrameHeaderSize);
  // Bytes received so far while reading, bytes sent so far while answering.
  std::size_t done = 0;
  bool answering = false;
  bool over = false;
};

enum class Progress { kGoing, kFinished, kFailed };

// EINTR counts as well: the caller stays in the list and the next poll reports it again.
bool wouldBlock(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

Progress sendAnswer(Caller& caller) {
  while (caller.done < caller.bytes.size()) {
    // MSG_NOSIGNAL turns a caller that has hung up into an EPIPE error; without it SIGPIPE could
    // end the whole program.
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
  caller.bytes = std::move(*answer);
  caller.done = 0;
  caller.answering = true;
  // Sending starts at once, so an answer that fits the socket buffer needs no further round of
  // poll.
  return sendAnswer(caller);
}

// Reads no more than the header announces, so a caller can never make the
// server hold more than kFrameLimit bytes for it.
Progress receiveCall(Caller& caller, Multiplex& handler) {
  for (;;) {
    ssize_t got =
        systemCalls().recv(caller.fd.get(), caller.bytes.data() + caller.done,
                           caller.bytes.size() - caller.done, 0);
    // The caller closed its end before its call was complete, so there is nothing to answer.
    if (got == 0) return Progress::kFailed;
    if (got < 0)
      return wouldBlock(errno) ? Progress::kGoing : Progress::kFailed;
    caller.done += static_cast<std::size_t>(got);
    if (caller.done < caller.bytes.size()) continue;
    // True only for the header stage, since a body makes bytes longer. With a body of 20, bytes
    // grows by 20 and the loop reads on; with a body of 0 the header is already the whole call.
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

// Reading comes before the error flags because POLLHUP can arrive together with POLLIN, when a
// caller has sent its call and already closed; its bytes are still taken.
Progress advance(Caller& caller, short revents, Multiplex& handler) {
  if (caller.answering && (revents & POLLOUT)) return sendAnswer(caller);
  if (!caller.answering && (revents & POLLIN)) {
    return receiveCall(caller, handler);
  }
  if (revents & (POLLERR | POLLHUP | POLLNVAL)) return Progress::kFailed;
  return Progress::kGoing;
}

// The wait ends at the earliest deadline: with callers due in 40 and 25 ms and a pause ending in
// 10 ms, the pause decides. With neither, -1 waits until a descriptor is ready.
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
bool acceptCallers(int listener, const MultiplexServerOptions& options,
                   std::vector<Caller>& callers) {
  while (callers.size() < options.callerCount) {
    int fd = systemCalls().accept4(listener, nullptr, nullptr,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // These concern one interrupted call or one caller that gave up while queued, so the next
      // caller is tried.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    Caller& caller = callers.emplace_back();
    caller.fd = UniqueFd(fd);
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
  // A full listen queue makes a non-blocking connect fail with EAGAIN, yet it proves that a
  // listener exists.
  return errno == EAGAIN || errno == EINPROGRESS;
}

}  // namespace

ServerSignals::ServerSignals() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) raiseErrno(errno, "");
  readEnd_ = UniqueFd(ends[0]);
  writeEnd_ = UniqueFd(ends[1]);
  // Set before the handlers are installed, so that the first signal already finds the pipe.
  signalQueueWriteEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    ::sigaction(kCaughtSignals[i], &action, &previous_[i]);
  }
}

// The old actions come back before the write end is forgotten, and the members close the pipe only
// after this body, so the handler does not write to a closed descriptor.
ServerSignals::~ServerSignals() {
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    ::sigaction(kCaughtSignals[i], &previous_[i], nullptr);
  }
  signalQueueWriteEnd = -1;
}

std::optional<int> ServerSignals::take() {
  unsigned char signal = 0;
  // The read end is non-blocking, so an empty pipe gives nothing instead of holding up the loop.
  if (::read(readEnd_.get(), &signal, 1) != 1) return std::nullopt;
  return signal;
}

void ServerSignals::queue(int signal) {
  // The handler may interrupt code that is about to read errno, so the write must not change it.
  int savedErrno = errno;
  if (signalQueueWriteEnd >= 0) {
    unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t written = ::write(signalQueueWriteEnd, &byte, 1);
  }
  errno = savedErrno;
}

// The order matters: the directory must exist before the path is examined, and the path must be
// free before bind.
MultiplexServer::MultiplexServer(MultiplexServerOptions options, ServerLog log)
    : options_(std::move(options)),
      log_(std::move(log)),
      path_(multiplexSocketPath(options_.directory, options_.id)) {
  claimDirectory();
  clearStaleSocket();
  listenOnSocket();
}

MultiplexServer::~MultiplexServer() {
  struct stat info;
  // The path alone does not prove ownership; device and inode must match those recorded after
  // bind.
  if (systemCalls().lstat(path_.c_str(), &info) == 0 &&
      S_ISSOCK(info.st_mode) && info.st_dev == socketDevice_ &&
      info.st_ino == socketInode_) {
    systemCalls().unlink(path_.c_str());
  }
}

void MultiplexServer::claimDirectory() {
  const std::string& directory = options_.directory;
  if (systemCalls().mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    int err = errno;
    refuse(errorNumberForErrno(err, directory),
           "cannot create the socket directory " + directory + ": " +
               std::strerror(err));
  }
  // Checked for a directory just created as well as for one that was there before.
  if (!socketDirectoryIsTrusted(directory)) {
    refuse(kErrorPathFileAccess,
           "the socket directory " + directory +
               " is not trusted: it must be a directory (not a link) owned "
               "by this user and writable by nobody else");
  }
}

void MultiplexServer::clearStaleSocket() {
  struct stat info;
  if (systemCalls().lstat(path_.c_str(), &info) != 0) return;
  if (!S_ISSOCK(info.st_mode)) {
    refuse(kErrorPathFileAccess, path_ + " is in the way and is no socket");
  }
  if (someoneListens(path_)) {
    refuse(kErrorPermissionDenied,
           "another resident program is listening on " + path_);
  }
  // ENOENT is accepted because the aim, a free path, is reached if something else removed the
  // socket first.
  if (systemCalls().unlink(path_.c_str()) != 0 && errno != ENOENT) {
    int err = errno;
    refuse(
        errorNumberForErrno(err, path_),
        "cannot remove the stale socket " + path_ + ": " + std::strerror(err));
  }
  log_("removed the stale socket " + path_);
}

void MultiplexServer::listenOnSocket() {
  std::optional<sockaddr_un> address = unixSocketAddress(path_);
  if (!address) refuse(kErrorBadFileName, "socket path too long: " + path_);
  listener_ = newStreamSocket();
  if (!listener_.valid() ||
      systemCalls().bind(listener_.get(),
                         reinterpret_cast<const sockaddr*>(&*address),
                         sizeof *address) != 0) {
    // Saved before the listener is reset, since closing a descriptor may change errno.
    int err = errno;
    listener_ = UniqueFd();
    // EADDRINUSE means that something took the path after it was cleared; it gets the same error
    // number as a live listener.
    refuse(err == EADDRINUSE ? kErrorPermissionDenied
                             : errorNumberForErrno(err, path_),
           "cannot bind " + path_ + ": " + std::strerror(err));
  }
  struct stat info;
  if (systemCalls().lstat(path_.c_str(), &info) == 0) {
    socketDevice_ = info.st_dev;
    socketInode_ = info.st_ino;
  }
  if (systemCalls().listen(listener_.get(), SOMAXCONN) != 0) {
    int err = errno;
    refuse(errorNumberForErrno(err, path_),
           "cannot listen on " + path_ + ": " + std::strerror(err));
  }
}

void MultiplexServer::refuse(int number, const std::string& why) {
  log_(why);
  raiseError(number);
}

int MultiplexServer::serve(Multiplex& handler, ServerSignals& signals,
                           const std::function<void()>& reload) {
  std::vector<Caller> callers;
  std::optional<Deadline> acceptPause;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (acceptPause && *acceptPause <= now) acceptPause.reset();
    bool accepting = !acceptPause && callers.size() < options_.callerCount;
    // The signal pipe and the listener hold places 0 and 1, so caller i is at i + 2. Poll ignores
    // a descriptor of -1, which keeps the listener's place while accepting is off.
    std::vector<pollfd> watched = {
        {signals.fd(), POLLIN, 0},
        {accepting ? listener_.get() : -1, POLLIN, 0}};
    for (const Caller& caller : callers) {
      short events = caller.answering ? POLLOUT : POLLIN;
      watched.push_back({caller.fd.get(), events, 0});
    }
    int ready = systemCalls().poll(watched.data(), watched.size(),
                                   pollTimeout(callers, acceptPause));
    // After EINTR the revents are still the zeros set above, so no caller advances, but the signal
    // is picked up below.
    if (ready < 0 && errno != EINTR) raiseErrno(errno, path_);

    // Signals go first: a stop returns at once and closes callers still under way, while each
    // queued SIGHUP calls reload.
    while (std::optional<int> signal = signals.take()) {
      if (*signal != SIGHUP) return *signal;
      reload();
    }

    now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < callers.size(); ++i) {
      Caller& caller = callers[i];
      Progress progress = advance(caller, watched[i + 2].revents, handler);
      caller.over = progress != Progress::kGoing || caller.deadline <= now;
    }
    // Erasing waits until the loop is over, because removing a caller earlier would shift the
    // others away from their entries in watched.
    std::erase_if(callers, [](const Caller& caller) { return caller.over; });

    // New callers join last, as they have no entry in this round's watched.
    if (accepting && (watched[1].revents & POLLIN) &&
        !acceptCallers(listener_.get(), options_, callers)) {
      acceptPause = std::chrono::steady_clock::now() + kAcceptPause;
    }
  }
}

}  // namespace korvan
