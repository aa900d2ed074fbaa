#include "platform/win32/host_inspection_win32.h"

#include <windows.h>

#include <string>

#include "platform/win32/dos_names_win32.h"
#include "platform/win32/multiplex_pipe_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

// Whether the file opens with the access a run would ask for; sharing
// everything, so that no other program is disturbed.
bool opensWith(const std::wstring& name, DWORD access, DWORD flags) {
  HANDLE handle = systemCalls().createFile(
      name.c_str(), access,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  systemCalls().closeHandle(handle);
  return true;
}

}  // namespace

UserFacts Win32HostInspection::user() {
  wchar_t buffer[257];
  DWORD size = 257;
  std::string name = "this user";
  if (systemCalls().getUserName(buffer, &size) && size > 0) {
    name = narrowName(std::wstring_view(buffer, size - 1));
  }
  return {name, name, false};
}

std::string becomeUser(std::string_view name) {
  if (Win32HostInspection().user().name == name) return {};
  return "--as is for POSIX hosts; on Windows run the check as that user "
         "(runas /user:" +
         std::string(name) + " ...)";
}

std::string Win32HostInspection::workingDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = systemCalls().getCurrentDirectory(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return ".";
  return narrowName(std::wstring_view(buffer, length));
}

PathFacts Win32HostInspection::inspect(std::string_view dosName) {
  PathFacts facts;
  facts.problem = dosNameProblemText(dosName);
  if (!facts.problem.empty()) return facts;
  std::wstring name = wideName(dosName);
  facts.hostPath = dosName;
  DWORD attributes = systemCalls().getFileAttributes(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    facts.exists = true;
    facts.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.regularFile = !facts.directory;
    if (facts.regularFile) {
      facts.readable = opensWith(name, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
      facts.writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0 &&
                       opensWith(name, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
    }
  }
  std::wstring parent = directoryHolding(name);
  if (parent.empty()) return facts;
  // Named as the name gives it, as a POSIX host names it too.
  facts.parent = directoryPartOf(std::string(dosName));
  DWORD parentAttributes = systemCalls().getFileAttributes(parent.c_str());
  facts.parentIsDirectory = parentAttributes != INVALID_FILE_ATTRIBUTES &&
                            (parentAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A directory's read-only attribute does not stop files being made in it;
  // only its access control would, which a run learns when it tries.
  facts.parentWritable = facts.parentIsDirectory;
  return facts;
}

CallbookEndpointFacts Win32HostInspection::callbookEndpoint(std::uint8_t id) {
  CallbookEndpointFacts facts;
  facts.endpoint = multiplexPipeName(multiplexPipePrefix(), id);
  facts.guard = "a named pipe that admits this user alone";
  facts.guardExists = true;
  facts.trusted = !currentUserSid().empty();
  if (!facts.trusted) facts.whyNotTrusted = "this user's SID is unknown";
  return facts;
}

// The working copy is made by the system's own COPY, a command of cmd.
std::string Win32HostInspection::copyProgram() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD length =
      systemCalls().getEnvironmentVariable(L"ComSpec", buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring comspec(buffer, length);
  if (systemCalls().getFileAttributes(comspec.c_str()) ==
      INVALID_FILE_ATTRIBUTES) {
    return {};
  }
  return narrowName(comspec);
}

}  // namespace korvan
