// The host system's file services and system-call table, as tests use them:
// the real file system, the entries that fault tests make fail, the errors
// they fail with (errno values on POSIX, Windows error codes on Windows),
// and how a failed entry reports its failure. The one place tests choose
// between host systems.
#ifndef KORVAN_TESTS_SUPPORT_HOST_CALLS_H_
#define KORVAN_TESTS_SUPPORT_HOST_CALLS_H_

#include <array>
#include <type_traits>

namespace korvan::testing {

template <auto Entry, auto Other>
constexpr bool isEntry() {
  if constexpr (std::is_same_v<decltype(Entry), decltype(Other)>) {
    return Entry == Other;
  } else {
    return false;
  }
}

}  // namespace korvan::testing

#if defined(_WIN32)

#include <windows.h>

#include "platform/win32/file_system_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan::testing {

using HostFileSystem = Win32FileSystem;

inline constexpr auto kOpenCall = &SystemCalls::createFile;
inline constexpr auto kWriteCall = &SystemCalls::writeFile;
inline constexpr auto kRemoveCall = &SystemCalls::deleteFile;
// Every read: positioned ones are the same call on Windows.
inline constexpr auto kPositionedReadCall = &SystemCalls::readFile;
inline constexpr auto kSpawnCall = &SystemCalls::createProcess;
inline constexpr auto kRenameCall = &SystemCalls::moveFile;
inline constexpr auto kTemporaryFileCall = &SystemCalls::getTempFileName;

inline constexpr int kDiskFullFault = ERROR_DISK_FULL;
inline constexpr int kNoHandleFault = ERROR_TOO_MANY_OPEN_FILES;
inline constexpr int kAccessDeniedFault = ERROR_ACCESS_DENIED;
inline constexpr int kFileBusyFault = ERROR_SHARING_VIOLATION;
inline constexpr int kDeviceFault = ERROR_READ_FAULT;
inline constexpr int kMissingProgramFault = ERROR_FILE_NOT_FOUND;
inline constexpr int kNoProcessFault = ERROR_NOT_ENOUGH_MEMORY;
// The ways an open for writing is refused on a file that may be read.
inline constexpr std::array kWriteRefusedFaults = {
    static_cast<int>(ERROR_ACCESS_DENIED)};

// What a failed call returns: an invalid handle or FALSE.
template <auto Entry, typename Result>
Result failedResult() {
  if constexpr (std::is_pointer_v<Result>) {
    return INVALID_HANDLE_VALUE;
  } else {
    return Result{0};
  }
}

inline void setCallError(int err) { SetLastError(static_cast<DWORD>(err)); }

// A read-only file binds every user on Windows.
inline bool hostRunsAsRoot() { return false; }

}  // namespace korvan::testing

#else

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/file_system_posix.h"
#include "platform/posix/system_calls_posix.h"

namespace korvan::testing {

using HostFileSystem = PosixFileSystem;

inline constexpr auto kOpenCall = &SystemCalls::open;
inline constexpr auto kWriteCall = &SystemCalls::write;
inline constexpr auto kRemoveCall = &SystemCalls::unlink;
inline constexpr auto kPositionedReadCall = &SystemCalls::pread;
inline constexpr auto kSpawnCall = &SystemCalls::spawn;
inline constexpr auto kRenameCall = &SystemCalls::rename;
inline constexpr auto kTemporaryFileCall = &SystemCalls::mkstemp;

inline constexpr int kDiskFullFault = ENOSPC;
inline constexpr int kNoHandleFault = EMFILE;
inline constexpr int kAccessDeniedFault = EACCES;
inline constexpr int kFileBusyFault = EBUSY;
inline constexpr int kDeviceFault = EIO;
inline constexpr int kMissingProgramFault = ENOENT;
inline constexpr int kNoProcessFault = EAGAIN;
inline constexpr std::array kWriteRefusedFaults = {EACCES, EPERM, EROFS};

// What a failed call returns: -1, a null pointer, or the call's own mark.
template <auto Entry, typename Result>
Result failedResult() {
  if constexpr (isEntry<Entry, &SystemCalls::isatty>()) {
    return 0;
  } else if constexpr (isEntry<Entry, &SystemCalls::signal>()) {
    return SIG_ERR;
  } else if constexpr (isEntry<Entry, &SystemCalls::mmap>()) {
    return MAP_FAILED;
  } else if constexpr (std::is_pointer_v<Result>) {
    return nullptr;
  } else {
    static_assert(std::is_signed_v<Result>, "this call never fails");
    return -1;
  }
}

inline void setCallError(int err) { errno = err; }

inline bool hostRunsAsRoot() { return geteuid() == 0; }

}  // namespace korvan::testing

#endif

#endif  // KORVAN_TESTS_SUPPORT_HOST_CALLS_H_
