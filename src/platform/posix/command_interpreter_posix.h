// The copy command on POSIX: cp, started directly by its absolute path (no
// shell ever parses a name, and PATH never chooses the program), writing
// under a temporary name beside the target and renamed into place, so that a
// concurrent run never reads a half-written copy.
#ifndef KORVAN_PLATFORM_POSIX_COMMAND_INTERPRETER_POSIX_H_
#define KORVAN_PLATFORM_POSIX_COMMAND_INTERPRETER_POSIX_H_

#include <optional>
#include <string>

#include "platform/command_interpreter.h"

namespace korvan {

// The system's own cp: the first executable one in a fixed list of system
// directories, never looked up on PATH; found once, on the first call. Empty
// when none has one.
const std::string& systemCopyProgram();

class PosixCommandInterpreter : public CommandInterpreter {
 public:
  // The system's copy program, looked for at the first copy: most runs copy
  // nothing.
  PosixCommandInterpreter() = default;
  // program is the copy program's path.
  explicit PosixCommandInterpreter(std::string program)
      : program_(std::move(program)) {}
  void copyFile(std::string_view from, std::string_view to,
                std::string_view consoleOutput) override;

 private:
  const std::string& program() const {
    return program_ ? *program_ : systemCopyProgram();
  }

  std::optional<std::string> program_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_COMMAND_INTERPRETER_POSIX_H_
