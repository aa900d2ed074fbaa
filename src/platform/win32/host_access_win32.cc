/*
 * Reads and removes files, changes the working directory and resolves paths on a Windows host,
 * with the system reached through systemCalls(). Names are widened by wideName before a call and
 * narrowed by narrowName when one comes back. A failed file or directory operation becomes a
 * Status that joins what was tried, the path and Windows' words for the last error. The path
 * lookups report no error and fall back to a plain value instead.
 */
#include "platform/win32/host_access_win32.h"

#include <fcntl.h>

#include <cstdio>
#include <string>

#include "platform/win32/dos_names_win32.h"
#include "platform/win32/system_calls_win32.h"
#include "platform/win32/windows_error_words_win32.h"

namespace korvan {
namespace {

constexpr int kStandardOutput = 1;

// Reads GetLastError itself, so it must run straight after the failed call, before another one
// replaces the code.
Status trouble(std::string_view what, std::string_view path) {
  Text text(what);
  return Status::trouble(text.append(" ").append(path).append(": ") +
                         windowsErrorWords(GetLastError()));
}

}  // namespace

std::unique_ptr<HostAccess> machineHostAccess() {
  return std::make_unique<Win32HostAccess>();
}

std::string_view hostDefaultBbsDirectory() { return {}; }

Text pathAsGiven(std::string_view text) {
  // The size check leaves a lone quote as it is, while a pair with nothing between gives an empty
  // path.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return Text(text);
}

Text runningProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD got = systemCalls().getModuleFileName(
        nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
    // A result equal to the buffer's size means the path was cut short, so the buffer doubles,
    // from 260 to 520 and on, until it fits.
    if (got < path.size()) {
      path.resize(got);
      return narrowName(path);
    }
    path.resize(path.size() * 2);
  }
}

Status Win32HostAccess::readFile(
    std::string_view path, const std::function<bool(std::string_view)>& take) {
  HANDLE file = systemCalls().createFile(
      wideName(path).c_str(), GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return trouble("cannot open", path);
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!systemCalls().readFile(file, buffer, sizeof buffer, &got, nullptr)) {
      // Built before the handle is closed, since closing may change the last error.
      Status problem = trouble("cannot read", path);
      systemCalls().closeHandle(file);
      return problem;
    }
    if (got == 0) break;
    // A false from take ends the reading early and still counts as success.
    if (!take(std::string_view(buffer, got))) break;
  }
  systemCalls().closeHandle(file);
  return Status::ok();
}

Status Win32HostAccess::removeFile(std::string_view path) {
  if (!systemCalls().deleteFile(wideName(path).c_str())) {
    return trouble("cannot remove", path);
  }
  return Status::ok();
}

Status Win32HostAccess::enterDirectory(std::string_view path) {
  if (!systemCalls().setCurrentDirectory(wideName(path).c_str())) {
    return trouble("cannot enter the BBS directory", path);
  }
  return Status::ok();
}

Text Win32HostAccess::absolutePath(std::string_view path) {
  std::wstring wide = wideName(path);
  // This size counts the terminating null and the second call's result does not: C:\BBS gives 7
  // here and 6 there.
  DWORD size = systemCalls().getFullPathName(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return Text(path);
  std::wstring full(size, L'\0');
  DWORD got =
      systemCalls().getFullPathName(wide.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size) return Text(path);
  full.resize(got);
  return narrowName(full);
}

void keepStandardOutputBytes() {
  // Text already buffered must leave under the old mode before the switch to binary.
  std::fflush(stdout);
  systemCalls().setMode(kStandardOutput, _O_BINARY);
}

unsigned long Win32HostAccess::processNumber() {
  return static_cast<unsigned long>(systemCalls().getCurrentProcessId());
}

}  // namespace korvan
