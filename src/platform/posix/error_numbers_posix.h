// The one place where an errno becomes a DOS error number.
#ifndef KORVAN_PLATFORM_POSIX_ERROR_NUMBERS_POSIX_H_
#define KORVAN_PLATFORM_POSIX_ERROR_NUMBERS_POSIX_H_

#include <string>

namespace korvan {

// The error number for errno err from an operation on path (a POSIX path);
// ENOENT is 53 when the path's directory exists and 76 when it does not.
int errorNumberForErrno(int err, const std::string& path);

// Raises the error number for err.
[[noreturn]] void raiseErrno(int err, const std::string& path);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_ERROR_NUMBERS_POSIX_H_
