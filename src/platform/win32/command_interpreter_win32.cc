#include "platform/win32/command_interpreter_win32.h"

#include <windows.h>

#include <cctype>
#include <chrono>
#include <mutex>
#include <vector>

#include "common/run_error.h"
#include "common/text.h"
#include "platform/stale_files.h"
#include "platform/win32/copy_in_progress_win32.h"
#include "platform/win32/dos_names_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

bool safeForCommand(const std::wstring& name) {
  if (name.empty()) return false;
  for (wchar_t c : name) {
    if (c < 32 || c == L'"' || c == L'%' || c == L'!') return false;
  }
  return true;
}

// The name quoted for cmd, with "\" separators, which COPY wants.
std::wstring quoted(std::wstring wide) {
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return L"\"" + wide + L"\"";
}

std::wstring systemCommandInterpreter() {
  wchar_t directory[MAX_PATH];
  UINT length = systemCalls().getSystemDirectory(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"cmd.exe";
  return std::wstring(directory, length) + L"\\cmd.exe";
}

SECURITY_ATTRIBUTES inheritable() {
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  return attributes;
}

// Where the command's console output goes: the named file, emptied, or
// nowhere when it cannot be written. The handle is inherited by the command.
HANDLE openConsoleOutput(std::string_view name) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (dosNameProblem(name) == DosNameProblem::kNone) {
    handle = systemCalls().createFile(
        wideName(name).c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    handle = systemCalls().createFile(L"NUL", GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &attributes, OPEN_EXISTING, 0, nullptr);
  }
  return handle;
}

HANDLE openNothingToRead() {
  SECURITY_ATTRIBUTES attributes = inheritable();
  return systemCalls().createFile(L"NUL", GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &attributes, OPEN_EXISTING, 0, nullptr);
}

// GetTempFileName's names: the prefix, one to four hexadecimal digits and
// ".TMP".
constexpr std::string_view kTemporaryPrefix = "KVC";
constexpr std::string_view kTemporaryEnding = ".TMP";

bool isCopyTemporary(std::string_view name) {
  Text upper = upperCase(name);
  std::size_t fixed = kTemporaryPrefix.size() + kTemporaryEnding.size();
  if (upper.size() <= fixed || upper.size() > fixed + 4 ||
      !upper.starts_with(kTemporaryPrefix) ||
      !upper.ends_with(kTemporaryEnding)) {
    return false;
  }
  for (char c : upper.substr(kTemporaryPrefix.size(), upper.size() - fixed)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A copy writes its temporary file all along: one that nobody wrote for
// this long was left by a program killed outright.
constexpr std::chrono::minutes kStaleCopyAge(10);

// Before the process's first copy, the stale temporary files beside the
// working copy go, as the adapters' stale reply files do.
void removeStaleCopiesOnce(const std::wstring& directory) {
  static std::once_flag once;
  std::call_once(once, [&directory] {
    removeStaleFiles(isCopyTemporary, kStaleCopyAge, narrowName(directory));
  });
}

// A new, empty file beside target; empty when the directory takes no file.
std::wstring makeTemporaryBeside(std::string_view target) {
  if (dosNameProblem(target) != DosNameProblem::kNone) return {};
  std::wstring directory = directoryHolding(wideName(target));
  if (directory.empty()) return {};
  removeStaleCopiesOnce(directory);
  wchar_t name[MAX_PATH];
  if (systemCalls().getTempFileName(directory.c_str(),
                                    wideName(kTemporaryPrefix).c_str(), 0,
                                    name) == 0) {
    return {};
  }
  return name;
}

void closeIfValid(HANDLE handle) {
  if (handle != INVALID_HANDLE_VALUE) systemCalls().closeHandle(handle);
}

// Runs the command line to its end with output as its standard output and
// error; its exit code. Raises when it cannot be started.
DWORD runToEnd(const std::wstring& interpreter, std::wstring commandLine,
               HANDLE output) {
  HANDLE input = openNothingToRead();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION child{};
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  BOOL started = systemCalls().createProcess(
      interpreter.c_str(), line.data(), nullptr, nullptr, TRUE,
      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child);
  DWORD error = GetLastError();
  closeIfValid(input);
  if (!started) {
    bool missing = error == ERROR_FILE_NOT_FOUND ||
                   error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_ACCESS_DENIED;
    raiseError(missing ? kErrorFileNotFound : kErrorOutOfMemory);
  }
  copy_in_progress::running(child.hProcess);
  systemCalls().waitForSingleObject(child.hProcess, INFINITE);
  copy_in_progress::running(nullptr);
  DWORD status = 1;
  systemCalls().getExitCodeProcess(child.hProcess, &status);
  systemCalls().closeHandle(child.hThread);
  systemCalls().closeHandle(child.hProcess);
  return status;
}

}  // namespace

std::optional<std::wstring> copyCommandLine(const std::wstring& interpreter,
                                            const std::wstring& from,
                                            const std::wstring& destination) {
  if (!safeForCommand(from) || !safeForCommand(destination)) {
    return std::nullopt;
  }
  // /d: no AutoRun commands; /v:off: no delayed expansion; /y: the
  // temporary file exists and is written over without a question.
  return L"\"" + interpreter + L"\" /d /v:off /c copy /y " + quoted(from) +
         L" " + quoted(destination);
}

Win32CommandInterpreter::Win32CommandInterpreter()
    : interpreter_(systemCommandInterpreter()) {}

void Win32CommandInterpreter::copyFile(std::string_view from,
                                       std::string_view to,
                                       std::string_view consoleOutput) {
  HANDLE output = openConsoleOutput(consoleOutput);
  std::wstring temporary = makeTemporaryBeside(to);
  copy_in_progress::begin(temporary);
  // Without a temporary file the copy goes straight to its target; it then
  // fails the same way (the target's directory takes no file).
  std::wstring target = wideName(to);
  std::optional<std::wstring> command = copyCommandLine(
      interpreter_, wideName(from), temporary.empty() ? target : temporary);
  DWORD status = 1;
  try {
    if (command) status = runToEnd(interpreter_, *command, output);
  } catch (...) {
    if (!temporary.empty()) systemCalls().deleteFile(temporary.c_str());
    copy_in_progress::end();
    closeIfValid(output);
    throw;
  }
  closeIfValid(output);
  if (temporary.empty()) return;
  if (status != 0 || !systemCalls().moveFile(temporary.c_str(), target.c_str(),
                                             MOVEFILE_REPLACE_EXISTING)) {
    systemCalls().deleteFile(temporary.c_str());
  }
  copy_in_progress::end();
}

}  // namespace korvan
