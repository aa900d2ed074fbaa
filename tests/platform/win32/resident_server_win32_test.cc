/*
 * Runs a resident server on a named pipe within the test process and steers it through queued
 * signals, as a console would. A server is claimed, then opened, then serves on a thread until a
 * stop signal makes serve return that signal's name. The tests look at the pipe's security from
 * the client side, at a second claim on the same name, and at the reload and stop signals.
 */
#include "platform/win32/resident_server_win32.h"

// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/multiplex_win32.h"
#include "support/scripted_multiplex.h"

namespace korvan {
namespace {

using testing::ScriptedMultiplex;

// Only the guard of a wait for an event: wine on a loaded machine is slow.
constexpr std::chrono::seconds kGuard(20);

bool beforeGuard(std::chrono::steady_clock::time_point start) {
  return std::chrono::steady_clock::now() - start < kGuard;
}

// The process id keeps parallel test runs apart and the counter keeps the tests of one run apart,
// so a claim cannot meet a pipe from elsewhere.
std::string testPrefix() {
  static std::atomic<int> count = 0;
  return "\\\\.\\pipe\\korvan-server-test-" +
         std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
}

void ignoreLog(std::string_view) {}

std::unique_ptr<ResidentServer> claim(const std::string& prefix) {
  return claimResidentServer({.directory = prefix, .id = 0x99}, ignoreLog);
}

// A server answering on its own thread until the test ends it.
class RunningServer {
 public:
  // Claim and open run on the caller's thread, so a refusal is thrown into the test before any
  // thread exists. Only serve runs on the new one.
  explicit RunningServer(const std::string& prefix) : server_(claim(prefix)) {
    server_->open();
    thread_ = std::thread([this] {
      stopSignal_ = server_->serve(handler_, [this] { ++reloads_; });
    });
  }
  ~RunningServer() { stop(); }
  // Joining before the return makes stopSignal_ readable without a lock, as the server thread has
  // finished writing it. A second call, such as the destructor's after an explicit stop, finds
  // nothing to join and queues no further SIGTERM.
  std::string stop() {
    if (thread_.joinable()) {
      ServerSignals::queue(SIGTERM);
      thread_.join();
    }
    return stopSignal_;
  }
  ScriptedMultiplex& handler() { return handler_; }
  int reloads() const { return reloads_; }

 private:
  std::unique_ptr<ResidentServer> server_;
  ScriptedMultiplex handler_;
  std::atomic<int> reloads_ = 0;
  std::string stopSignal_;
  std::thread thread_;
};

// The pipe belongs to this user and its access list names this user alone.
TEST(ResidentServerWin32Test, PipeAdmitsItsUserAlone) {
  std::string prefix = testPrefix();
  RunningServer server(prefix);
  HANDLE pipe = INVALID_HANDLE_VALUE;
  auto start = std::chrono::steady_clock::now();
  // The open is retried because the pipe may not be ready for a client yet.
  while (pipe == INVALID_HANDLE_VALUE && beforeGuard(start)) {
    pipe = CreateFileA(multiplexPipeName(prefix, 0x99).c_str(), GENERIC_READ, 0,
                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) Sleep(10);
  }
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  PSID owner = nullptr;
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Owner and access list point into the descriptor, so it is freed only after the last look at
  // them. GENERIC_READ on the pipe includes the right to read both.
  ASSERT_EQ(
      GetSecurityInfo(pipe, SE_KERNEL_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                      &owner, nullptr, &access, nullptr, &descriptor),
      static_cast<DWORD>(ERROR_SUCCESS));
  char* ownerText = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidA(owner, &ownerText));
  EXPECT_EQ(std::string(ownerText), currentUserSid());
  LocalFree(ownerText);
  // A null access list would admit everybody, unlike an empty one, which admits nobody.
  ASSERT_NE(access, nullptr);
  ASSERT_EQ(access->AceCount, 1);
  ACCESS_ALLOWED_ACE* entry = nullptr;
  ASSERT_TRUE(GetAce(access, 0, reinterpret_cast<void**>(&entry)));
  EXPECT_EQ(entry->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  char* granted = nullptr;
  // SidStart is the first word of a SID stored inline at the end of the entry, hence its address
  // is taken as the SID.
  ASSERT_TRUE(ConvertSidToStringSidA(reinterpret_cast<PSID>(&entry->SidStart),
                                     &granted));
  EXPECT_EQ(std::string(granted), currentUserSid());
  LocalFree(granted);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_NE(control & SE_DACL_PROTECTED, 0);  // nothing inherited
  LocalFree(descriptor);
  CloseHandle(pipe);
}

TEST(ResidentServerWin32Test, SecondServerOnTheSamePipeIsRefusedAtTheClaim) {
  std::string prefix = testPrefix();
  RunningServer first(prefix);
  std::string refusal;
  try {
    // If the claim went through, refusal would stay empty and the comparison below would fail.
    claim(prefix);
  } catch (const ResidentFailure& failure) {
    refusal = failure.what();
  }
  EXPECT_EQ(refusal, "another korvan-callbook is already serving id 99h on " +
                         multiplexPipeName(prefix, 0x99));
}

TEST(ResidentServerWin32Test, CtrlBreakReloadsAndCtrlCStops) {
  RunningServer server(testPrefix());
  ServerSignals::queue(SIGBREAK);
  auto start = std::chrono::steady_clock::now();
  while (server.reloads() == 0 && beforeGuard(start)) Sleep(5);
  EXPECT_EQ(server.reloads(), 1);
  ServerSignals::queue(SIGINT);
  // stop() queues SIGTERM behind the SIGINT already waiting, so the answer SIGINT shows that the
  // earlier signal ended the server.
  EXPECT_EQ(server.stop(), "SIGINT");
}

}  // namespace
}  // namespace korvan
