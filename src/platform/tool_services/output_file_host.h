// What each host gives the output files (output_file.cc): a handle of its
// own kind, writes, closes, renames and removals, and the reason of a
// failure in words. Errors are the host's own numbers (errno, or a Windows
// error code); 0 is none.
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_OUTPUT_FILE_HOST_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_OUTPUT_FILE_HOST_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"

namespace korvan::output_host {

using Handle = std::intptr_t;  // a file descriptor, or a Windows HANDLE
using Error = unsigned long;

Handle standardOutput();
// Writes every byte, or gives the error.
Error writeAll(Handle handle, const char* bytes, std::size_t size);
Error close(Handle handle);
// Puts temporary in target's place, replacing it.
Error rename(const std::string& temporary, const std::string& target);
// Whether rename's error means that another program has target open, so
// that the same rename may go through once it is closed.
bool refusedWhileInUse(Error error, const std::string& target);
void remove(const std::string& temporary);
Text reason(Error error);

// What is at a path, links followed.
enum class PathKind { kNothing, kFile, kDirectory, kOther };
PathKind pathKind(const std::string& path);

// A new, empty file beside target that will take its place, with the mode
// of the file it replaces (or a new file's); on failure, the error and the
// directory that took no file.
struct Temporary {
  Handle handle = 0;
  std::string name;  // empty when none was made
  Error error = 0;
  std::string directory;
};
Temporary makeTemporaryBeside(const std::string& target);

}  // namespace korvan::output_host

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_OUTPUT_FILE_HOST_H_
