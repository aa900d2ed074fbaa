// The command interpreter, as far as the system uses it: the copy command
// that refreshes the working copy, run to its end. Its outcome is never
// examined; what it says goes to its console-output file.
#ifndef KORVAN_PLATFORM_COMMAND_INTERPRETER_H_
#define KORVAN_PLATFORM_COMMAND_INTERPRETER_H_

#include <string_view>

namespace korvan {

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Copies the file named from to the file named to (DOS names), sending
  // the command's console output to the file named consoleOutput. A failed
  // copy is no failure; a command that cannot be started is raised.
  virtual void copyFile(std::string_view from, std::string_view to,
                        std::string_view consoleOutput) = 0;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_COMMAND_INTERPRETER_H_
