/*
 * Sorts Windows error codes into the program's smaller set of error numbers and raises them.
 * raiseLastWindowsError passes GetLastError to raiseWindowsError, which maps it through
 * errorNumberForWindowsError. It has to follow the failed call directly, because another Windows
 * call in between may replace the code.
 */
#include "platform/win32/error_numbers_win32.h"

#include "common/run_error.h"

namespace korvan {

int errorNumberForWindowsError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kErrorFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return kErrorPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kErrorTooManyFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_CANT_ACCESS_FILE:  // a link where none is followed
      return kErrorPathFileAccess;
    // A file or byte range held by someone else is permission denied, kept apart from the refusals
    // above, which are path/file access errors.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_BUFFER_EXCEEDED:
      return kErrorPermissionDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kErrorOutOfMemory;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return kErrorDiskFull;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_NO_UNICODE_TRANSLATION:
      return kErrorBadFileName;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return kErrorDeviceIoError;
    // An unlisted code still gets an error number, so a failure is raised whatever Windows
    // reports.
    default:
      return kErrorPathFileAccess;
  }
}

void raiseWindowsError(DWORD error) {
  raiseError(errorNumberForWindowsError(error));
}

void raiseLastWindowsError() { raiseWindowsError(GetLastError()); }

}  // namespace korvan
