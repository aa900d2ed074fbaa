// The host's own console, writing into a file instead of standard error, so
// that a test sees every byte it writes where no terminal is. One
// implementation a host system (host_console_posix.cc,
// host_console_win32.cc).
#ifndef KORVAN_TESTS_SUPPORT_HOST_CONSOLE_H_
#define KORVAN_TESTS_SUPPORT_HOST_CONSOLE_H_

#include <memory>
#include <string>

#include "platform/console.h"

namespace korvan::testing {

// The console writing into path (made empty first); the file is closed when
// the console goes.
std::unique_ptr<Console> hostConsoleWritingTo(const std::string& path);

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_HOST_CONSOLE_H_
