// Where a tool writes a file it makes whole: standard output, or a named file
// that is replaced only once every byte is written. The new bytes go to a
// temporary file beside the target, which takes the target's name by a
// rename: a program reading the target sees the old file or the new one,
// never half of one, and a failed run leaves the old file as it was.
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_OUTPUT_FILE_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_OUTPUT_FILE_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"
#include "common/text.h"

namespace korvan {

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Adds bytes. After a failure the rest is dropped; finish() reports it.
  virtual void write(std::string_view bytes) = 0;
  // Puts what was written in place: flushes standard output, or renames the
  // temporary file onto the target, or tells why not. An
  // output dropped without finish() leaves the target untouched.
  virtual Status finish() = 0;
};

std::unique_ptr<OutputFile> standardOutputFile();

// Windows refuses to replace a file that another program has open (a korvan
// run reading WP.DAT, say; readers share deleting, but Windows before 10
// and wine still refuse). The replacement then tells it once in notice
// and tries again until bound has passed; POSIX never refuses.
struct InUseWait {
  std::chrono::milliseconds bound{10000};
  std::function<void(const Text&)> notice;
};

// Begins a file that replaces path (or creates it) when finished, or tells
// why it cannot be begun. The new file gets the mode of the file it
// replaces, or that of a new file. A path that holds other than a regular
// file (a directory, a FIFO, a device) is refused.
StatusOr<std::unique_ptr<OutputFile>> beginReplacement(const std::string& path,
                                                       InUseWait inUse = {});

bool standardOutputIsTerminal();

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_OUTPUT_FILE_H_
