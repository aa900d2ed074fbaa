// The DOS file services on Windows. Every call goes through the system-call
// table; every Windows error becomes an error number in
// errorNumberForWindowsError.
#include "platform/win32/file_system_win32.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/run_error.h"
#include "platform/append_turn.h"
#include "platform/win32/dos_names_win32.h"
#include "platform/win32/error_numbers_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

constexpr DWORD kShareEverything =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The byte that append turns lock: far past the end of any real file, so
// that the lock keeps no program from reading or writing the file itself.
constexpr DWORD kTurnByteHigh = 0x7FFFFFFF;
// With the high part this makes offset 0x7FFFFFFFFFFFFFFE, one below the largest signed 64-bit
// value.
constexpr DWORD kTurnByteLow = 0xFFFFFFFE;
// A positioned write at this offset lands at the end of the file.
constexpr DWORD kEndOfFileOffset = 0xFFFFFFFF;
// The most one ReadFile or WriteFile call is given.
constexpr std::size_t kTransferLimit = 1 << 30;

// An invalid handle is returned, not raised, so that a caller can look at GetLastError and try
// again. The null security attributes keep child processes from inheriting the handle.
HANDLE openPath(const std::wstring& path, DWORD access, DWORD disposition,
                DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return systemCalls().createFile(path.c_str(), access, kShareEverything,
                                  nullptr, disposition, flags, nullptr);
}

DWORD attributesOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!systemCalls().getFileInformation(handle, &info)) return 0;
  return info.dwFileAttributes;
}

// A file for writing, opened without following a link in its place: a link
// found there is refused, and what it leads to is left as it is.
HANDLE openForWriting(const std::wstring& path) {
  // OPEN_ALWAYS leaves the contents of an existing file alone; cutting them is the work of
  // emptyFile. The link itself is opened, so the check below looks at the very object that was
  // opened and not at a name that could change in between.
  HANDLE handle =
      openPath(path, GENERIC_WRITE, OPEN_ALWAYS,
               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) raiseLastWindowsError();
  if ((attributesOf(handle) & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    systemCalls().closeHandle(handle);
    raiseWindowsError(ERROR_CANT_ACCESS_FILE);
  }
  return handle;
}

HANDLE openOrRaise(const std::wstring& path, DWORD access, DWORD disposition) {
  HANDLE handle = openPath(path, access, disposition);
  if (handle == INVALID_HANDLE_VALUE) raiseLastWindowsError();
  return handle;
}

// Opens for reading and writing, or for less when more is refused.
HANDLE openWithFallback(const std::wstring& path, DWORD fallbackAccess,
                        DWORD fallbackDisposition) {
  HANDLE handle = openPath(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  // Only a denied access leads to the second try; a sharing violation or a missing path is raised
  // at once. An append falls back to writing alone, a record file to reading alone and then only
  // if it exists.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    handle = openPath(path, fallbackAccess, fallbackDisposition);
  }
  if (handle == INVALID_HANDLE_VALUE) raiseLastWindowsError();
  return handle;
}

// Splits the offset into two 32-bit halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

std::uint64_t sizeOf(HANDLE handle) {
  LARGE_INTEGER size;
  if (!systemCalls().getFileSize(handle, &size)) raiseLastWindowsError();
  return static_cast<std::uint64_t>(size.QuadPart);
}

// The turn is a lock of one byte, held until the file is closed.
void takeTurn(HANDLE handle) {
  takeAppendTurn(
      [handle] {
        OVERLAPPED turn{};
        turn.Offset = kTurnByteLow;
        turn.OffsetHigh = kTurnByteHigh;
        // The lock fails at once instead of waiting, so the pause between tries is the sleep
        // passed below. Only ERROR_LOCK_VIOLATION means that another holder has the byte; other
        // errors are reported as locks not being available.
        if (systemCalls().lockFile(
                handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                1, 0, &turn)) {
          return TurnTry::kTaken;
        }
        return GetLastError() == ERROR_LOCK_VIOLATION ? TurnTry::kBusy
                                                      : TurnTry::kNoLocks;
      },
      [] { systemCalls().sleep(kAppendLockPauseMilliseconds); });
}

std::optional<std::uint64_t> firstCtrlZNearEnd(HANDLE handle,
                                               std::uint64_t size) {
  // The buffer has room for kCtrlZWindow bytes, so the start must lie no further than that before
  // the end of the file.
  std::uint64_t from = ctrlZWindowStart(size);
  char window[kCtrlZWindow];
  OVERLAPPED position = at(from);
  DWORD got = 0;
  // A handle opened for writing alone cannot be read. That gives the same answer as finding no
  // Ctrl-Z, and prepareAppend then writes at the end.
  if (!systemCalls().readFile(handle, window, static_cast<DWORD>(size - from),
                              &got, &position)) {
    return std::nullopt;
  }
  return appendStartInWindow(from, std::string_view(window, got));
}

void moveTo(HANDLE handle, std::uint64_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!systemCalls().setFilePointer(handle, position, nullptr, FILE_BEGIN)) {
    raiseLastWindowsError();
  }
}

bool endOfData(DWORD error) {
  // A pipe whose writer has closed its end reports ERROR_BROKEN_PIPE, which for a reader is simply
  // the end of the data.
  return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE;
}

}  // namespace

int Win32FileSystem::open(std::string_view name, FileAccess access) {
  checkDosName(name);
  std::wstring path = wideName(name);
  OpenFile file;
  switch (access) {
    case FileAccess::kRead:
      file.handle = openOrRaise(path, GENERIC_READ, OPEN_EXISTING);
      break;
    case FileAccess::kWrite:
      file.handle = openForWriting(path);
      break;
    case FileAccess::kAppend:
      file.handle = openWithFallback(path, GENERIC_WRITE, OPEN_ALWAYS);
      break;
    case FileAccess::kRecord:
      file.handle = openWithFallback(path, GENERIC_READ, OPEN_EXISTING);
      break;
  }
  // Pipes and devices have no size, position or Ctrl-Z to look for, so the methods that need these
  // test this flag first.
  file.disk = systemCalls().getFileType(file.handle) == FILE_TYPE_DISK;
  if (access == FileAccess::kAppend) {
    try {
      // The handle is not yet in files_, so nothing else would close it if the preparation raises
      // an error.
      prepareAppend(file);
    } catch (...) {
      systemCalls().closeHandle(file.handle);
      throw;
    }
  }
  // Numbers count up from 1 and are not reused after a close, so a stale number is refused by
  // fileOf instead of reaching another file.
  int number = ++lastNumber_;
  files_[number] = file;
  return number;
}

void Win32FileSystem::prepareAppend(OpenFile& file) {
  if (!file.disk) return;
  // The turn comes before the size is read; otherwise another run taking its own turn could append
  // in between, and the size and the Ctrl-Z found would be out of date.
  takeTurn(file.handle);
  std::uint64_t size = sizeOf(file.handle);
  std::optional<std::uint64_t> start;
  if (size > 0) start = firstCtrlZNearEnd(file.handle, size);
  if (start) {
    // atEnd stays false here, so writes go on from this position and overwrite what follows it.
    moveTo(file.handle, *start);
  } else {
    // Every write lands at the end, even when another program appends at
    // once.
    file.atEnd = true;
  }
}

void Win32FileSystem::emptyFile(int handle) {
  const OpenFile& file = fileOf(handle);
  if (!file.disk) return;
  // SetEndOfFile cuts the file at the current position, so the move to 0 must come first. It also
  // makes the next write start at the beginning.
  moveTo(file.handle, 0);
  if (!systemCalls().setEndOfFile(file.handle)) raiseLastWindowsError();
}

// May return fewer bytes than asked, at most 1 GiB a call; 0 for a nonzero size means the end of
// the data.
std::size_t Win32FileSystem::read(int handle, char* buffer, std::size_t size) {
  DWORD got = 0;
  DWORD wanted = static_cast<DWORD>(std::min(size, kTransferLimit));
  if (!systemCalls().readFile(fileOf(handle).handle, buffer, wanted, &got,
                              nullptr)) {
    DWORD error = GetLastError();
    if (endOfData(error)) return 0;
    raiseWindowsError(error);
  }
  return got;
}

std::size_t Win32FileSystem::readAt(int handle, std::uint64_t offset,
                                    char* buffer, std::size_t size) {
  HANDLE file = fileOf(handle).handle;
  std::size_t done = 0;
  // Unlike read, this goes on until size bytes are in or the data ends. Asked for 10 bytes at
  // offset 95 of a 100-byte file, the first pass gets 5, the second starts at 100 and meets the
  // end, and 5 is returned.
  while (done < size) {
    OVERLAPPED position = at(offset + done);
    DWORD got = 0;
    DWORD wanted = static_cast<DWORD>(std::min(size - done, kTransferLimit));
    if (!systemCalls().readFile(file, buffer + done, wanted, &got, &position)) {
      DWORD error = GetLastError();
      if (endOfData(error)) break;
      raiseWindowsError(error);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void Win32FileSystem::write(int handle, std::string_view bytes) {
  const OpenFile& file = fileOf(handle);
  while (!bytes.empty()) {
    OVERLAPPED end{};
    end.Offset = kEndOfFileOffset;
    end.OffsetHigh = kEndOfFileOffset;
    DWORD put = 0;
    DWORD size = static_cast<DWORD>(std::min(bytes.size(), kTransferLimit));
    if (!systemCalls().writeFile(file.handle, bytes.data(), size, &put,
                                 file.atEnd ? &end : nullptr)) {
      raiseLastWindowsError();
    }
    // A successful call that writes nothing is taken as a full disk; without this the loop would
    // repeat forever. Bytes written by earlier passes stay in the file.
    if (put == 0) raiseError(kErrorDiskFull);
    bytes.remove_prefix(put);
  }
}

std::uint64_t Win32FileSystem::length(int handle) {
  const OpenFile& file = fileOf(handle);
  return file.disk ? sizeOf(file.handle) : 0;
}

FileIdentity Win32FileSystem::identity(int handle) {
  const OpenFile& file = fileOf(handle);
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.disk || !systemCalls().getFileInformation(file.handle, &info)) {
    // A device or pipe is only ever the same as itself.
    return {~std::uint64_t{0}, static_cast<std::uint64_t>(handle)};
  }
  // Two opens of one file give the same volume and index, whatever names were used. The volume
  // serial number has 32 bits, so it cannot equal the 64-bit all-ones value used above for
  // devices.
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
              info.nFileIndexLow};
}

void Win32FileSystem::close(int handle) {
  // The handle is copied out first because erasing the entry ends the reference from fileOf. The
  // entry goes even if closing fails, so the number cannot be closed twice.
  HANDLE file = fileOf(handle).handle;
  files_.erase(handle);
  if (!systemCalls().closeHandle(file)) raiseLastWindowsError();
}

void Win32FileSystem::closeQuietly(int handle) noexcept {
  // Looks the number up itself because fileOf raises an error for an unknown one, and an exception
  // leaving a noexcept method would end the program.
  auto found = files_.find(handle);
  if (found == files_.end()) return;
  systemCalls().closeHandle(found->second.handle);
  files_.erase(found);
}

void Win32FileSystem::remove(std::string_view name) {
  checkDosName(name);
  std::wstring path = wideName(name);
  if (systemCalls().deleteFile(path.c_str())) return;
  // Kept now because isLink and removeDirectory may replace the last error; what is raised is the
  // reason the first delete failed.
  DWORD error = GetLastError();
  // A link to a directory is removed as a directory is; the directory it
  // leads to stays.
  if (!isLink(name) || !systemCalls().removeDirectory(path.c_str())) {
    raiseWindowsError(error);
  }
}

bool Win32FileSystem::isLink(std::string_view name) {
  if (dosNameProblem(name) != DosNameProblem::kNone) return false;
  // The attributes are those of the link itself, not of what it leads to, so a link whose target
  // is gone is still recognised.
  DWORD attributes = systemCalls().getFileAttributes(wideName(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void Win32FileSystem::makeDirectory(std::string_view name) {
  checkDosName(name);
  if (!systemCalls().createDirectory(wideName(name).c_str(), nullptr)) {
    raiseLastWindowsError();
  }
}

Text Win32FileSystem::findNormalFile(std::string_view name) {
  if (dosNameProblem(name) != DosNameProblem::kNone) return {};
  WIN32_FIND_DATAW found;
  HANDLE search = systemCalls().findFirstFile(wideName(name).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  // The search handle is needed only for the first match, whose data is already in found.
  systemCalls().findClose(search);
  constexpr DWORD kNotNormal = FILE_ATTRIBUTE_DIRECTORY |
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_DEVICE;
  if ((found.dwFileAttributes & kNotNormal) != 0) return {};
  // This is the name as the directory stores it, without the path that was asked for.
  return Text(narrowName(found.cFileName));
}

// The reference is good until the entry is erased from files_; opening further files does not
// disturb it, as a map keeps its elements in place.
const Win32FileSystem::OpenFile& Win32FileSystem::fileOf(int handle) const {
  auto found = files_.find(handle);
  if (found == files_.end()) raiseError(kErrorBadFileNameOrNumber);
  return found->second;
}

}  // namespace korvan
