// A built program left running in the background, as a resident program
// runs: in a directory of its own, with a chosen environment, its standard
// error collected while the test waits for it (and the program killed
// should it pass the options' output limit). It is killed when the object
// goes, if it is still running.
#ifndef KORVAN_TESTS_SUPPORT_BACKGROUND_PROGRAM_H_
#define KORVAN_TESTS_SUPPORT_BACKGROUND_PROGRAM_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>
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
  const std::string& standardError();

  void signal(int number);
  // Waits for the end (killing the program after the timeout); the exit
  // code and standard error.
  ProgramResult wait(
      std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool running();
  pid_t pid() const { return pid_; }

 private:
  void collect(int waitMilliseconds);

  const std::size_t outputLimit_;
  pid_t pid_ = -1;
  int errorPipe_ = -1;
  bool ended_ = false;
  int status_ = 0;
  std::string standardError_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_BACKGROUND_PROGRAM_H_
