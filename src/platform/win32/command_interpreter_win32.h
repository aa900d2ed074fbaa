// The copy command on Windows: the system's own COPY, run by cmd /c, writing
// under a temporary name beside the target that is then renamed into place,
// so that a concurrent run never reads a half-written copy.
//
// The names come from the sysop's KORVAN.CFG, never from a user; still they
// are quoted for cmd, and a name holding a character that cmd interprets
// even within quotes ('"', '%', '!', a control character) is refused: the
// copy is then not run, like any other failed copy.
#ifndef KORVAN_PLATFORM_WIN32_COMMAND_INTERPRETER_WIN32_H_
#define KORVAN_PLATFORM_WIN32_COMMAND_INTERPRETER_WIN32_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/command_interpreter.h"

namespace korvan {

// The command line that copies from to destination, or nothing when a name
// is refused.
std::optional<std::wstring> copyCommandLine(const std::wstring& interpreter,
                                            const std::wstring& from,
                                            const std::wstring& destination);

class Win32CommandInterpreter : public CommandInterpreter {
 public:
  // The system's cmd.exe.
  Win32CommandInterpreter();
  // interpreter is the program that runs the command line.
  explicit Win32CommandInterpreter(std::wstring interpreter)
      : interpreter_(std::move(interpreter)) {}
  void copyFile(std::string_view from, std::string_view to,
                std::string_view consoleOutput) override;

 private:
  std::wstring interpreter_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_COMMAND_INTERPRETER_WIN32_H_
