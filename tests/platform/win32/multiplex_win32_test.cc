#include "platform/win32/multiplex_win32.h"

// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/multiplex_format.h"
#include "platform/win32/multiplex_pipe_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

// A pipe prefix of this test alone, so that no resident program on the
// machine answers.
std::string testPrefix() {
  static std::atomic<int> count = 0;
  return "\\\\.\\pipe\\korvan-test-" + std::to_string(GetCurrentProcessId()) +
         "-" + std::to_string(++count);
}

// A peer that serves one call on the pipe of id 99h, with the given
// security descriptor, answering AX = 9901h.
class OneCallPeer {
 public:
  OneCallPeer(const std::string& prefix, const std::string& security) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
        security.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    name_ = multiplexPipeName(prefix, 0x99);
    pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                             1, 4096, 4096, 0, &attributes);
    LocalFree(descriptor);
    EXPECT_NE(pipe_, INVALID_HANDLE_VALUE);
    thread_ = std::thread([this] { serve(); });
  }
  ~OneCallPeer() {
    // A peer that nobody called is released by a call that says nothing.
    HANDLE release = CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (release != INVALID_HANDLE_VALUE) CloseHandle(release);
    thread_.join();
    CloseHandle(pipe_);
  }
  bool called() const { return called_; }

 private:
  void serve() {
    if (!ConnectNamedPipe(pipe_, nullptr) &&
        GetLastError() != ERROR_PIPE_CONNECTED) {
      return;
    }
    std::vector<std::uint8_t> call(kFrameHeaderSize);
    DWORD got = 0;
    if (!ReadFile(pipe_, call.data(), kFrameHeaderSize, &got, nullptr) ||
        got == 0) {
      return;
    }
    called_ = true;
    RegisterSet out;
    out.ax = 0x9901;
    std::vector<std::uint8_t> answer =
        *encodeFrame(FrameKind::kAnswer, InterruptForm::kShort, out, {}, {});
    DWORD put = 0;
    WriteFile(pipe_, answer.data(), static_cast<DWORD>(answer.size()), &put,
              nullptr);
    std::uint8_t more;
    ReadFile(pipe_, &more, 1, &got, nullptr);
  }

  std::string name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::atomic<bool> called_ = false;
  std::thread thread_;
};

std::uint16_t installationCheck(MultiplexWin32& multiplex) {
  RegisterSet in;
  in.ax = 0x9900;
  RegisterSet out;
  multiplex.callInterrupt(in, out);
  return out.ax;
}

TEST(MultiplexWin32Test, PipeOwnedByThisUserAnswers) {
  std::string prefix = testPrefix();
  OneCallPeer peer(prefix, ownPipeSecurity());
  MultiplexWin32 multiplex(prefix);
  EXPECT_EQ(installationCheck(multiplex), 0x9901);
}

// A pipe that another user made (here: one owned by the Users group) never
// gets the request: the caller checks the owner before it writes.
TEST(MultiplexWin32Test, PipeOfAnotherOwnerIsRefusedBeforeTheCall) {
  std::string prefix = testPrefix();
  std::string user = currentUserSid();
  OneCallPeer peer(prefix, "O:BUD:(A;;GA;;;WD)");
  MultiplexWin32 multiplex(prefix);
  EXPECT_EQ(installationCheck(multiplex), 0x9900);
  EXPECT_FALSE(peer.called());
}

// Where Windows names the server's process, its owner decides, not the
// pipe's.
DWORD namedServer = 0;
BOOL WINAPI serverIs(HANDLE, PULONG pid) {
  *pid = namedServer;
  return TRUE;
}

TEST(MultiplexWin32Test, ServerProcessOfThisUserIsTrustedAndAnUnknownOneNot) {
  std::string prefix = testPrefix();
  {
    OneCallPeer peer(prefix, ownPipeSecurity());
    namedServer = GetCurrentProcessId();
    systemCalls().getNamedPipeServerProcessId = serverIs;
    MultiplexWin32 multiplex(prefix);
    EXPECT_EQ(installationCheck(multiplex), 0x9901);
    restoreSystemCalls();
  }
  OneCallPeer peer(prefix, ownPipeSecurity());
  namedServer = 0xFFFFFFF0;  // no such process
  systemCalls().getNamedPipeServerProcessId = serverIs;
  MultiplexWin32 multiplex(prefix);
  EXPECT_EQ(installationCheck(multiplex), 0x9900);
  EXPECT_FALSE(peer.called());
  restoreSystemCalls();
}

TEST(MultiplexWin32Test, PipeNamesHoldTheUserAndTheIdInHexadecimal) {
  std::string user = currentUserSid();
  ASSERT_EQ(user.rfind("S-1-", 0), 0u) << user;
  EXPECT_EQ(multiplexPipePrefix(), "\\\\.\\pipe\\korvan-" + user);
  EXPECT_EQ(multiplexPipeName("P", 0x0A), "P-mux-0A");
  EXPECT_EQ(ownPipeSecurity(), "O:" + user + "D:P(A;;GA;;;" + user + ")");
}

}  // namespace
}  // namespace korvan
