// korvan-callbook left running for the end-to-end tests, on any host: it
// serves callbook.txt of a BBS directory under one multiplex id, where the
// directory's runs find it (on POSIX its socket lies under the directory,
// which the runs' XDG_RUNTIME_DIR names; on Windows the pipe is the user's,
// machine-wide, so each test serves an id of its own).
#ifndef KORVAN_TESTS_E2E_RUNNING_CALLBOOK_H_
#define KORVAN_TESTS_E2E_RUNNING_CALLBOOK_H_

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "e2e/bbs_directory.h"
#include "support/background_program.h"
#include "support/program_runner.h"

namespace korvan::testing {

class RunningCallbook {
 public:
  RunningCallbook(const BbsDirectory& dir, const std::string& mux)
      : program_(std::make_unique<BackgroundProgram>(
            builtProgram("korvan-callbook"),
            std::vector<std::string>{"--mux", mux, "--db", "callbook.txt"},
            dir.options())) {}

  bool serving() { return program_->waitForError("serving multiplex id"); }
  std::string standardError() { return program_->standardError(); }
  bool running() { return program_->running(); }
  // Stops it as a sysop does (SIGTERM; on Windows the process ends).
  void stop() {
    program_->signal(SIGTERM);
    program_->wait();
  }

 private:
  std::unique_ptr<BackgroundProgram> program_;
};

// Whether a listing of korvan's, run in the directory, names the call
// sign's user within a few runs (its reply is W7.OUT): korvan gives a
// callbook one second to answer, which a callbook just started on a loaded
// machine under wine may not make the first time.
inline bool korvanGetsTheName(const BbsDirectory& dir,
                              const std::string& callSign,
                              const std::string& name) {
  for (int run = 0; run < 10; ++run) {
    dir.korvan("@W7 <" + callSign + "> *AT");
    std::optional<std::string> reply = dir.reply("W7.OUT");
    if (reply && reply->find(name + ",") != std::string::npos) return true;
  }
  return false;
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_RUNNING_CALLBOOK_H_
