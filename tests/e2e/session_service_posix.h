// korvan-session served as inetd serves it: systemd-socket-activate
// --inetd listening on a free loopback port, each connection a
// korvan-session of its own on standard input and output, the BBS
// directory given in the environment. The sessions' standard error is the
// service's.
#ifndef KORVAN_TESTS_E2E_SESSION_SERVICE_POSIX_H_
#define KORVAN_TESTS_E2E_SESSION_SERVICE_POSIX_H_

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/background_program.h"
#include "support/program_runner.h"
#include "support/telnet_session.h"

namespace korvan::testing {

class SessionService {
 public:
  static constexpr const char* kSocketActivate =
      "/usr/bin/systemd-socket-activate";
  static constexpr std::chrono::seconds kWait{20};

  static bool installed() { return access(kSocketActivate, X_OK) == 0; }

  ~SessionService() {
    if (service_) {
      service_->signal(SIGTERM);
      service_->wait();
    }
  }

  // Starts listening, a few ports tried; false, with the reason in
  // standardError(), when it does not.
  bool start(const std::string& bbsDirectory,
             const std::vector<std::string>& sessionArguments = {}) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = freeLoopbackPort();
      std::vector<std::string> arguments = {
          "--listen=127.0.0.1:" + std::to_string(port_), "--accept", "--inetd",
          // Only what is set here reaches the sessions' environment.
          "--setenv=KORVAN_BBS=" + bbsDirectory};
      for (const std::string& word :
           commandLine(builtProgram("korvan-session"), sessionArguments)) {
        arguments.push_back(word);
      }
      service_ = std::make_unique<BackgroundProgram>(kSocketActivate, arguments,
                                                     ProgramOptions());
      if (service_->waitForError("Listening on")) return true;
      service_->wait();
    }
    return false;
  }

  int port() const { return port_; }
  std::string standardError() { return service_->standardError(); }
  bool waitForError(std::string_view text) {
    return service_->waitForError(text, 1, kWait);
  }

  // The sessions running now: the service's children.
  std::vector<std::string> sessions() const {
    std::string pid = std::to_string(service_->pid());
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    std::vector<std::string> pids;
    for (std::string child; children >> child;) pids.push_back(child);
    return pids;
  }

  // Waits until every session has ended, at most the timeout; true when
  // they have.
  bool sessionsEnd(std::chrono::milliseconds timeout = kWait) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!sessions().empty()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

 private:
  std::unique_ptr<BackgroundProgram> service_;
  int port_ = 0;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_SESSION_SERVICE_POSIX_H_
