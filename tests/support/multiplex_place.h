// Where a test's resident servers and callers meet, on the host the build
// has: a socket directory of the test's own on POSIX, a pipe prefix of its
// own on Windows, so that no resident program of the machine answers. With
// it, a peer that answers every call with bytes of the test's choosing, and
// what a caller must see when nobody answers. One implementation a host
// system (multiplex_place_posix.cc, multiplex_place_win32.cc).
#ifndef KORVAN_TESTS_SUPPORT_MULTIPLEX_PLACE_H_
#define KORVAN_TESTS_SUPPORT_MULTIPLEX_PLACE_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/multiplex.h"

namespace korvan::testing {

// A place no resident program uses yet, as ResidentServerOptions::directory
// takes it. On POSIX it lies in scratch, which must outlive its use.
std::string newMultiplexPlace(const std::string& scratch);

// A caller of the resident programs at place.
std::unique_ptr<Multiplex> multiplexCallerAt(const std::string& place,
                                             std::chrono::milliseconds limit);

// Asks the resident servers of this process to stop, as the signal would
// (SIGTERM, SIGINT; on Windows the console event standing for it).
void askResidentServersToStop(int signal);

// A trusted peer serving the multiplex id at place: for each caller it
// reads the call's header, sends answer, and holds the line until the caller
// hangs up (five seconds at most).
class FixedAnswerPeer {
 public:
  FixedAnswerPeer(const std::string& place, std::uint8_t id,
                  std::vector<std::uint8_t> answer);
  ~FixedAnswerPeer();
  FixedAnswerPeer(const FixedAnswerPeer&) = delete;
  FixedAnswerPeer& operator=(const FixedAnswerPeer&) = delete;

 private:
  struct Line;
  std::unique_ptr<Line> line_;
};

// What a DOS program sees when nobody answers at place: every register as
// handed in (FLAGS through the mask), DS and ES of the short form untouched,
// the reply buffer as it was; each call back within limit and some slack.
void expectNobodyResident(const std::string& place,
                          std::chrono::milliseconds limit);

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_MULTIPLEX_PLACE_H_
