// The output files' primitives on Windows.
#include <windows.h>

#include <string>

#include "platform/tool_services/output_file.h"
#include "platform/tool_services/output_file_host.h"
#include "platform/win32/dos_names_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace output_host {
namespace {

constexpr int kTemporaryNameTries = 100;

HANDLE handleOf(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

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
  return systemCalls().moveFile(wideName(temporary).c_str(),
                                wideName(target).c_str(),
                                MOVEFILE_REPLACE_EXISTING)
             ? ERROR_SUCCESS
             : GetLastError();
}

void remove(const std::string& temporary) {
  systemCalls().deleteFile(wideName(temporary).c_str());
}

Text reason(Error error) {
  char* text = nullptr;
  DWORD size = systemCalls().formatMessage(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  Text words = size > 0 ? Text(text, size) : "error " + std::to_string(error);
  if (text != nullptr) systemCalls().localFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' ||
                            words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

bool isDirectory(const std::string& path) {
  DWORD attributes = systemCalls().getFileAttributes(wideName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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
