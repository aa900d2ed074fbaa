// A built program left running in the background, as a resident program
// runs: in a directory of its own, with a chosen environment, its standard
// error collected while the test waits for it (and the program killed
// should it pass the options' output limit). It is killed when the object
// goes, if it is still running. One implementation a host system.
#ifndef KORVAN_TESTS_SUPPORT_BACKGROUND_PROGRAM_H_
#define KORVAN_TESTS_SUPPORT_BACKGROUND_PROGRAM_H_

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_runner.h"

namespace korvan::testing {

class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& program,
                    const std::vector<std::string>& arguments,
                    const ProgramOptions& options);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  // Waits until standard error holds text count times in all, the program
  // ends or the timeout passes; true when the text is there.
  bool waitForError(
      std::string_view text, int count = 1,
      std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Standard error so far.
  std::string standardError();

  // Sends the signal. Windows has none: there SIGTERM, SIGINT and SIGKILL
  // end the program at once, and any other is refused (std::logic_error).
  void signal(int number);
  // Waits for the end (killing the program after the timeout); the exit
  // code and standard error.
  ProgramResult wait(
      std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool running();
  // The process id, as the host's tools name it.
  int pid() const;

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_BACKGROUND_PROGRAM_H_
