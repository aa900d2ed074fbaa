/*
 * Provides the test's meeting place as a directory of Unix sockets, and a peer that answers there
 * from a thread of its own. The constructor binds the socket and starts the thread, which takes
 * one caller at a time; the destructor sets stop, which the thread polls for, and joins it.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/multiplex_format.h"
#include "platform/posix/multiplex_posix.h"
#include "platform/posix/multiplex_socket_posix.h"
#include "platform/posix/resident_server_posix.h"
#include "support/multiplex_place.h"

namespace korvan::testing {

std::string newMultiplexPlace(const std::string& scratch) {
  // Shared by all calls in the process, so the same scratch gives "/run-1", then "/run-2". The
  // directory itself is not made here.
  static std::atomic<int> count = 0;
  return scratch + "/run-" + std::to_string(++count);
}

std::unique_ptr<Multiplex> multiplexCallerAt(const std::string& place,
                                             std::chrono::milliseconds limit) {
  return std::make_unique<MultiplexPosix>(place, limit);
}

void askResidentServersToStop(int signal) { ServerSignals::queue(signal); }

struct FixedAnswerPeer::Line {
  UniqueFd listener;
  std::vector<std::uint8_t> answer;
  std::atomic<bool> stop = false;
  std::thread thread;

  // Waits up to milliseconds for fd to be readable.
  static bool readable(int fd, int milliseconds) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
  }
  void serve() {
    while (!stop) {
      // The short wait lets the loop look at stop again about every 20 ms; a blocking accept()
      // would hold up the destructor's join.
      if (!readable(listener.get(), 20)) continue;
      UniqueFd caller(::accept(listener.get(), nullptr, nullptr));
      if (caller.valid()) answerAndWait(caller.get());
    }
  }
  void answerAndWait(int caller) {
    std::uint8_t header[kFrameHeaderSize];
    if (readable(caller, 5000)) {
      ::recv(caller, header, sizeof header, MSG_WAITALL);
    }
    ::send(caller, answer.data(), answer.size(), MSG_NOSIGNAL);
    std::uint8_t more[512];
    // 250 rounds of at most 20 ms make the five seconds. Further bytes are read and dropped; a
    // recv() of 0 means that the caller hung up.
    for (int i = 0; i < 250 && !stop; ++i) {
      if (readable(caller, 20) && ::recv(caller, more, sizeof more, 0) <= 0) {
        return;
      }
    }
  }
};

FixedAnswerPeer::FixedAnswerPeer(const std::string& place, std::uint8_t id,
                                 std::vector<std::uint8_t> answer)
    : line_(std::make_unique<Line>()) {
  std::filesystem::create_directories(place);
  std::filesystem::permissions(place, std::filesystem::perms::owner_all);
  line_->answer = std::move(answer);
  line_->listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address = *unixSocketAddress(multiplexSocketPath(place, id));
  if (::bind(line_->listener.get(), reinterpret_cast<sockaddr*>(&address),
             sizeof address) != 0 ||
      ::listen(line_->listener.get(), 4) != 0) {
    ADD_FAILURE() << "cannot listen in " << place;
    return;
  }
  // The thread starts last, when answer and listener are set, so it needs no lock for them. It
  // holds a plain pointer to the Line, which stays valid because the destructor joins before line_
  // goes.
  line_->thread = std::thread([line = line_.get()] { line->serve(); });
}

FixedAnswerPeer::~FixedAnswerPeer() {
  line_->stop = true;
  // There is no thread to join when bind() or listen() failed.
  if (line_->thread.joinable()) line_->thread.join();
}

}  // namespace korvan::testing
