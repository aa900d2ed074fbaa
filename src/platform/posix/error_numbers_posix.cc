/*
 * Maps errno values to error numbers in a single switch, where several errnos share one number.
 * Only ENOENT needs another look at the file system, to tell a missing file from a missing
 * directory.
 */
#include "platform/posix/error_numbers_posix.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/run_error.h"
#include "platform/posix/dos_names_posix.h"
#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

bool isDirectory(const std::string& path) {
  struct stat info;
  // stat follows links, so a link to a directory counts as one.
  return systemCalls().stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// err comes by value because the stat made for ENOENT may itself change errno.
int errorNumberForErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return isDirectory(directoryOf(path)) ? kErrorFileNotFound
                                            : kErrorPathNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:  // a link where none is followed
      return kErrorPathFileAccess;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EDEADLK:
      return kErrorPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case ENAMETOOLONG:
    case EILSEQ:
      return kErrorBadFileName;
    case EIO:
      return kErrorDeviceIoError;
    case ENOMEM:
      return kErrorOutOfMemory;
    // An errno not listed above still gets a number, so each failure can be raised.
    default:
      return kErrorPathFileAccess;
  }
}

void raiseErrno(int err, const std::string& path) {
  raiseError(errorNumberForErrno(err, path));
}

}  // namespace korvan
