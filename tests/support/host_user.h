// What the real hosts of the end-to-end tests (FBB, LinBPQ, JNOS) share:
// the telnet user at a host's prompt, and the bounds and the poll of their
// waits.
#ifndef KORVAN_TESTS_SUPPORT_HOST_USER_H_
#define KORVAN_TESTS_SUPPORT_HOST_USER_H_

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "support/telnet_session.h"

namespace korvan::testing {

// How long a user waits for a host's answer: only the guard of a wait.
constexpr std::chrono::milliseconds kHostUserTimeout{20000};
// How much of a host's own output a test keeps.
constexpr std::size_t kHostLogLimit = 16 << 20;
// How often a wait on a host looks again at what it waits for.
constexpr std::chrono::milliseconds kHostPollInterval{20};

// Waits until the condition holds or the deadline passes; whether it held.
template <typename Condition>
bool waitUntil(std::chrono::steady_clock::time_point deadline,
               Condition condition) {
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kHostPollInterval);
  }
}

// The directory the environment variable names (where the test build finds
// a host built for it); empty when the variable is not set.
std::filesystem::path directoryNamedBy(const char* variable);

// A telnet user logged in on a host, at its prompt. Each host ends the
// user's lines its own way and has its own prompt.
class HostUser {
 public:
  static constexpr std::chrono::milliseconds kTimeout = kHostUserTimeout;

  // Sends a line (with the host's line end) and returns what came up to
  // and with the expected text; empty when it did not come within the
  // timeout (what came is in session().pending()).
  std::string send(std::string_view line, std::string_view expected,
                   std::chrono::milliseconds timeout = kTimeout);
  // Sends a line and returns what came up to the host's next prompt.
  std::string command(std::string_view line,
                      std::chrono::milliseconds timeout = kTimeout);
  TelnetSession& session() { return session_; }

 protected:
  // lineEnd and prompt are literals (they outlive the user).
  HostUser(TelnetSession session, std::string_view lineEnd,
           std::string_view prompt)
      : session_(std::move(session)), lineEnd_(lineEnd), prompt_(prompt) {}

 private:
  TelnetSession session_;
  std::string_view lineEnd_;
  std::string_view prompt_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_HOST_USER_H_
