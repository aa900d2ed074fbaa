// The few services of the machine an adapter needs besides those of a run:
// the host's own files (by their paths as the host names them), the working
// directory and a number that tells this process from the others running.
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_HOST_ACCESS_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_HOST_ACCESS_H_

#include <functional>
#include <memory>
#include <string_view>

#include "common/status.h"
#include "common/text.h"

namespace korvan {

class HostAccess {
 public:
  virtual ~HostAccess() = default;
  // Each tells whether it worked, or why not.
  // Hands the file's bytes to take a piece at a time, up to its end or until
  // take returns false: no file is held whole.
  virtual Status readFile(
      std::string_view path,
      const std::function<bool(std::string_view)>& take) = 0;
  virtual Status removeFile(std::string_view path) = 0;
  virtual Status enterDirectory(std::string_view path) = 0;
  // The path made absolute against the current directory.
  virtual Text absolutePath(std::string_view path) = 0;
  virtual unsigned long processNumber() = 0;
};

// The machine this program runs on.
std::unique_ptr<HostAccess> machineHostAccess();

// Where the adapters look for the BBS directory when given none: the Debian
// package's /var/lib/korvan/bbs on a POSIX host; none (empty) on Windows,
// which has no such place.
std::string_view hostDefaultBbsDirectory();

// A path as a sysop gave it in an option, the environment or a file: on
// Windows without the double quotes around it that cmd's set NAME="..."
// keeps (no Windows name holds one); elsewhere as given.
Text pathAsGiven(std::string_view text);

// The path of this program's own file; empty when the host cannot tell.
Text runningProgramPath();

// From now on standard output takes the bytes written to it as they are, as
// a host that passes a program's output to its user wants them: on Windows
// the C runtime would otherwise write each LF as CR LF.
void keepStandardOutputBytes();

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_HOST_ACCESS_H_
