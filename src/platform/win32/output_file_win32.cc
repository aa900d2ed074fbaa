// The output files' primitives on Windows.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/tool_services/output_file.h"
#include "platform/tool_services/output_file_host.h"
#include "platform/win32/dos_names_win32.h"
#include "platform/win32/system_calls_win32.h"
#include "platform/win32/windows_error_words_win32.h"

namespace korvan {
namespace output_host {
namespace {

constexpr int kTemporaryNameTries = 100;
// FileRenameInfoEx, which MinGW's headers give only to Windows 10 RS5
// builds (_WIN32_WINNT 0x0A000002).
constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// The path as the kernel takes it in a rename by handle: \\?\ and the full
// path; empty for a network or device path, which is left to MoveFileEx.
std::wstring renameTargetName(const std::string& target) {
  std::wstring wide = wideName(target);
  DWORD size = systemCalls().getFullPathName(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  size =
      systemCalls().getFullPathName(wide.c_str(), size, full.data(), nullptr);
  full.resize(size);
  if (full.size() < 3 || full[1] != L':') return {};
  return L"\\\\?\\" + full;
}

// Windows 10 on NTFS replaces a file its readers hold open (sharing
// deleting, as korvan's do) when asked for POSIX semantics: they keep the
// old file to its end. Older systems and wine refuse the request.
bool renameOverReaders(const std::string& temporary,
                       const std::string& target) {
  std::wstring name = renameTargetName(target);
  if (name.empty()) return false;
  HANDLE file = systemCalls().createFile(
      wideName(temporary).c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::size_t nameBytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags =
      FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, name.data(), nameBytes);
  bool renamed =
      systemCalls().setFileInformation(file, kRenameInfoEx, info,
                                       static_cast<DWORD>(buffer.size())) != 0;
  systemCalls().closeHandle(file);
  return renamed;
}

}  // namespace

Handle standardOutput() {
  return reinterpret_cast<Handle>(
      systemCalls().getStdHandle(STD_OUTPUT_HANDLE));
}

Error writeAll(Handle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!systemCalls().writeFile(handleOf(handle), bytes, chunk, &put,
                                 nullptr)) {
      return GetLastError();
    }
    if (put == 0) return ERROR_WRITE_FAULT;
    bytes += put;
    size -= put;
  }
  return ERROR_SUCCESS;
}

Error close(Handle handle) {
  return systemCalls().closeHandle(handleOf(handle)) ? ERROR_SUCCESS
                                                     : GetLastError();
}

Error rename(const std::string& temporary, const std::string& target) {
  if (systemCalls().moveFile(wideName(temporary).c_str(),
                             wideName(target).c_str(),
                             MOVEFILE_REPLACE_EXISTING)) {
    return ERROR_SUCCESS;
  }
  Error error = GetLastError();
  if (refusedWhileInUse(error, target) &&
      renameOverReaders(temporary, target)) {
    return ERROR_SUCCESS;
  }
  return error;
}

// Refused for want of rights or for a read-only target, a rename is refused
// again later; a target that may be opened for deleting (its readers share
// it) or is held without sharing was refused for its readers.
bool refusedWhileInUse(Error error, const std::string& target) {
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
    return false;
  }
  std::wstring wide = wideName(target);
  DWORD attributes = systemCalls().getFileAttributes(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return false;
  }
  HANDLE probe =
      systemCalls().createFile(wide.c_str(), DELETE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_SHARING_VIOLATION;
  }
  systemCalls().closeHandle(probe);
  return true;
}

void remove(const std::string& temporary) {
  systemCalls().deleteFile(wideName(temporary).c_str());
}

Text reason(Error error) { return windowsErrorWords(error); }

PathKind pathKind(const std::string& path) {
  DWORD attributes = systemCalls().getFileAttributes(wideName(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNothing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kDirectory
                                                      : PathKind::kFile;
}

Temporary makeTemporaryBeside(const std::string& target) {
  Temporary temporary;
  for (int i = 0; i < kTemporaryNameTries; ++i) {
    std::string name = target + ".korvan-wp-" +
                       std::to_string(systemCalls().getCurrentProcessId()) +
                       "-" + std::to_string(i) + ".tmp";
    HANDLE handle = systemCalls().createFile(
        wideName(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      temporary.handle = reinterpret_cast<Handle>(handle);
      temporary.name = std::move(name);
      return temporary;
    }
    temporary.error = GetLastError();
    if (temporary.error != ERROR_FILE_EXISTS) break;
  }
  temporary.directory = directoryPartOf(target);
  return temporary;
}

}  // namespace output_host

bool standardOutputIsTerminal() {
  DWORD mode = 0;
  HANDLE handle = systemCalls().getStdHandle(STD_OUTPUT_HANDLE);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         systemCalls().getConsoleMode(handle, &mode) != 0;
}

}  // namespace korvan
