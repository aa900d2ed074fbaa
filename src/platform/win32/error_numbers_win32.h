// The one place where a Windows error (GetLastError) becomes the program's
// error number. The Windows errors below 100 are the DOS error codes, so the
// table is the one DOS BASIC used for them.
#ifndef KORVAN_PLATFORM_WIN32_ERROR_NUMBERS_WIN32_H_
#define KORVAN_PLATFORM_WIN32_ERROR_NUMBERS_WIN32_H_

#include <windows.h>

namespace korvan {

int errorNumberForWindowsError(DWORD error);

// Raises the error number for error.
[[noreturn]] void raiseWindowsError(DWORD error);

// Raises the error number for GetLastError().
[[noreturn]] void raiseLastWindowsError();

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_ERROR_NUMBERS_WIN32_H_
