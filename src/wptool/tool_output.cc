/*
 * Common ends of the tool's commands: messages with the program's prefix, and opening and
 * finishing the output. A command opens its output first, writes to it, then finishes it and
 * returns the exit code that gives.
 */
#include "wptool/tool_output.h"

#include <cstring>

namespace korvan {

int fail(std::ostream& errors, std::string_view message, int code) {
  errors << "korvan-wp: " << message << "\n";
  errors.flush();
  return code;
}

Text systemReason(int error) {
  // Zero means no error was recorded, and strerror would describe it as success.
  return error != 0 ? Text(std::strerror(error)) : Text("reason unknown");
}

std::unique_ptr<OutputFile> openBinaryOutput(
    const std::optional<std::string>& output, std::ostream& errors, int& code) {
  // code is set only where null is returned; on success it keeps the caller's value.
  if (!output) {
    if (standardOutputIsTerminal()) {
      code = fail(errors,
                  "refusing to write a binary file to a terminal; "
                  "redirect standard output or give -o FILE",
                  kUsageError);
      return nullptr;
    }
    return standardOutputFile();
  }
  InUseWait inUse;
  inUse.notice = [&errors](const Text& words) {
    errors << "korvan-wp: " << words << "\n";
    errors.flush();
  };
  StatusOr<std::unique_ptr<OutputFile>> start =
      beginReplacement(*output, std::move(inUse));
  if (!start.isOk()) {
    code = fail(errors, start.status().words());
    return nullptr;
  }
  return std::move(start.value());
}

int finishOutput(OutputFile& out, std::ostream& errors) {
  if (Status finished = out.finish(); !finished.isOk()) {
    return fail(errors, finished.words());
  }
  return kSuccess;
}

}  // namespace korvan
