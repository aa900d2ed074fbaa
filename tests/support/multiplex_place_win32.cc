// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/multiplex_format.h"
#include "platform/win32/multiplex_pipe_win32.h"
#include "platform/win32/multiplex_win32.h"
#include "platform/win32/resident_server_win32.h"
#include "support/multiplex_place.h"

namespace korvan::testing {

// Pipe names are shared by the whole machine: the process id keeps test programs running side by
// side apart, the count the places within one. The second place of process 4120 ends in "-4120-2".
std::string newMultiplexPlace(const std::string&) {
  static std::atomic<int> count = 0;
  return "\\\\.\\pipe\\korvan-place-" + std::to_string(GetCurrentProcessId()) +
         "-" + std::to_string(++count);
}

std::unique_ptr<Multiplex> multiplexCallerAt(const std::string& place,
                                             std::chrono::milliseconds limit) {
  return std::make_unique<MultiplexWin32>(place, limit);
}

void askResidentServersToStop(int signal) { ServerSignals::queue(signal); }

// The destructor sets stop and the serving thread sets done, each read by the other side, hence
// atomic. The other fields are set before the thread starts.
struct FixedAnswerPeer::Line {
  std::string name;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  std::vector<std::uint8_t> answer;
  std::atomic<bool> stop = false;
  std::atomic<bool> done = false;
  std::thread thread;

  void serve() {
    for (;;) {
      // Blocks until a caller comes. ERROR_PIPE_CONNECTED is no failure: the caller connected
      // before this call was made.
      if (!ConnectNamedPipe(pipe, nullptr) &&
          GetLastError() != ERROR_PIPE_CONNECTED) {
        break;
      }
      // Looked at only after a connection, so stop alone does not wake the thread; the destructor
      // has to connect as well.
      if (stop) break;
      answerAndWait();
      // The single pipe instance must be disconnected before it can take the next caller.
      DisconnectNamedPipe(pipe);
    }
    done = true;
  }
  void answerAndWait() {
    std::vector<std::uint8_t> call(kFrameHeaderSize);
    DWORD got = 0;
    if (!ReadFile(pipe, call.data(), kFrameHeaderSize, &got, nullptr) ||
        got == 0) {
      return;
    }
    DWORD put = 0;
    WriteFile(pipe, answer.data(), static_cast<DWORD>(answer.size()), &put,
              nullptr);
    std::uint8_t more[512];
    // Reads until the caller hangs up, since disconnecting earlier would discard whatever part of
    // the answer it had not read yet.
    while (ReadFile(pipe, more, sizeof more, &got, nullptr) && got > 0) {
    }
  }
};

FixedAnswerPeer::FixedAnswerPeer(const std::string& place, std::uint8_t id,
                                 std::vector<std::uint8_t> answer)
    : line_(std::make_unique<Line>()) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      ownPipeSecurity().c_str(), SDDL_REVISION_1, &descriptor, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  line_->name = multiplexPipeName(place, id);
  line_->answer = std::move(answer);
  line_->pipe = CreateNamedPipeA(line_->name.c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE, 1, 4096, 4096, 0, &attributes);
  // Needed only while the pipe is being created.
  LocalFree(descriptor);
  EXPECT_NE(line_->pipe, INVALID_HANDLE_VALUE);
  line_->thread = std::thread([line = line_.get()] { line->serve(); });
}

FixedAnswerPeer::~FixedAnswerPeer() {
  // The peer waiting for its next caller is released by a call that says
  // nothing.
  line_->stop = true;
  // A guard only: wine on a loaded machine may take seconds to let it go.
  auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!line_->done && std::chrono::steady_clock::now() < guard) {
    // The open fails while the one instance is busy with another caller, so it is tried again
    // every 10 ms until the thread reports done.
    HANDLE release =
        CreateFileA(line_->name.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (release != INVALID_HANDLE_VALUE) CloseHandle(release);
    Sleep(10);
  }
  // Joined before the handle is closed, as the thread uses the pipe until it ends.
  line_->thread.join();
  CloseHandle(line_->pipe);
}

}  // namespace korvan::testing
