#include "platform/posix/new_file_mode_posix.h"

#include <sys/stat.h>

#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

// Reading the umask means setting it; this is the one place that does, while
// the program has only its first thread.
mode_t readUmask() {
  mode_t mask = systemCalls().umask(0);
  systemCalls().umask(mask);
  return mask;
}

const mode_t umaskAtStart = readUmask();

}  // namespace

mode_t newFileMode(mode_t wanted) { return wanted & ~umaskAtStart & 07777; }

}  // namespace korvan
