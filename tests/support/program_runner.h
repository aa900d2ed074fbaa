// Runs a built program as the host BBS would: in a directory of its own,
// with a chosen environment, capturing standard error.
#ifndef KORVAN_TESTS_SUPPORT_PROGRAM_RUNNER_H_
#define KORVAN_TESTS_SUPPORT_PROGRAM_RUNNER_H_

#include <map>
#include <string>
#include <vector>

namespace korvan::testing {

struct ProgramResult {
  int exitCode = -1;  // -1 when killed by a signal
  int signal = 0;
  std::string standardOutput;
  std::string standardError;
};

struct ProgramOptions {
  std::string directory;  // where it runs
  // Added to a clean one, which keeps only PATH and the sanitizers' options,
  // and sets XDG_RUNTIME_DIR to the directory so that no callbook running on
  // this machine answers unless a test starts it there.
  std::map<std::string, std::string> environment;
  int fileLimit = 0;  // RLIMIT_NOFILE when above 0
  int timeoutSeconds = 30;
};

// The path of a program in the build directory (build/korvan etc.).
std::string builtProgram(const std::string& name);

// A program ready to start: its argument and environment vectors. run() is
// for a child just forked, whose standard streams are already in place: it
// closes every other descriptor, enters the directory, applies the file
// limit and becomes the program.
class ProgramLaunch {
 public:
  ProgramLaunch(const std::string& program,
                const std::vector<std::string>& arguments,
                const ProgramOptions& options);
  [[noreturn]] void run() const;

 private:
  const std::string program_;
  const ProgramOptions& options_;
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

ProgramResult runProgram(const std::string& program,
                         const std::vector<std::string>& arguments,
                         const ProgramOptions& options);

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_PROGRAM_RUNNER_H_
