// What the commands of korvan-wp share: their exit codes, their messages on
// standard error, and the output that make, gen and import write their
// files to.
#ifndef KORVAN_WPTOOL_TOOL_OUTPUT_H_
#define KORVAN_WPTOOL_TOOL_OUTPUT_H_

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/tool_services/output_file.h"

namespace korvan {

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 2;

// Writes "korvan-wp: message" as a line and gives code.
int fail(std::ostream& errors, std::string_view message, int code = kFailure);

// The system's words for a failure, as errno gives it ("No such file or
// directory", "Permission denied"), or "reason unknown" for 0.
Text systemReason(int error);

// Where a binary file goes: the file named by output, replaced whole when
// finished, or standard output when no file is named, refused when that is
// a terminal. Null after the reason has been reported; code then holds the
// exit code.
std::unique_ptr<OutputFile> openBinaryOutput(
    const std::optional<std::string>& output, std::ostream& errors, int& code);

// Finishes the output: kSuccess, or the failure reported and kFailure.
int finishOutput(OutputFile& out, std::ostream& errors);

}  // namespace korvan

#endif  // KORVAN_WPTOOL_TOOL_OUTPUT_H_
