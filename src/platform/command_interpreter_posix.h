// The copy command on POSIX: cp, started directly (no shell ever parses a
// name), writing under a temporary name beside the target and renamed into
// place, so that a concurrent run never reads a half-written copy.
#ifndef KORVAN_PLATFORM_COMMAND_INTERPRETER_POSIX_H_
#define KORVAN_PLATFORM_COMMAND_INTERPRETER_POSIX_H_

#include <string>

#include "platform/command_interpreter.h"

namespace korvan {

class PosixCommandInterpreter : public CommandInterpreter {
 public:
  // program is the copy program, looked up on PATH when it has no "/".
  explicit PosixCommandInterpreter(std::string program = "cp")
      : program_(std::move(program)) {}
  void copyFile(std::string_view from, std::string_view to,
                std::string_view consoleOutput) override;

 private:
  std::string program_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_COMMAND_INTERPRETER_POSIX_H_
