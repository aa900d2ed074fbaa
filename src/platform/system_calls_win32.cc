/*
 * Keeps the Win32 table as a constant original and the writable copy that systemCalls hands out,
 * so a replaced entry affects later calls throughout the process until restoreSystemCalls copies
 * the original over it.
 */
#include "platform/system_calls_win32.h"

namespace korvan {
namespace {

// Filled by position, so the order must be that of the struct's members. The compiler rejects a
// swap of differing types, but SetEvent and ResetEvent share one and would change places
// unnoticed.
constexpr SystemCalls kRealCalls = {
    ::CreateFileW,
    ::ReadFile,
    ::WriteFile,
    ::CloseHandle,
    ::GetFileSizeEx,
    ::SetFilePointerEx,
    ::SetEndOfFile,
    ::GetFileInformationByHandle,
    ::GetFileType,
    ::DeleteFileW,
    ::CreateDirectoryW,
    ::GetFileAttributesW,
    ::FindFirstFileW,
    ::LockFileEx,
    ::MoveFileExW,
    ::GetTempFileNameW,
    ::CreateProcessW,
    ::CreateNamedPipeW,
    ::ConnectNamedPipe,
    ::WaitNamedPipeW,
    ::GetNamedPipeServerProcessId,
    ::CreateEventW,
    ::SetEvent,
    ::ResetEvent,
    ::WaitForSingleObject,
    ::WaitForMultipleObjects,
    ::GetOverlappedResult,
    ::CancelIoEx,
    ::SetConsoleCtrlHandler,
    ::ConvertStringSecurityDescriptorToSecurityDescriptorA,
    ::LocalFree,
    ::FindNextFileW,
    ::FindClose,
    ::GetExitCodeProcess,
    ::GetSystemDirectoryW,
    ::FillConsoleOutputAttribute,
    ::FillConsoleOutputCharacterA,
    ::GetConsoleMode,
    ::GetConsoleScreenBufferInfo,
    ::SetConsoleCursorPosition,
    ::GetCurrentDirectoryW,
    ::GetEnvironmentVariableW,
    ::GetEnvironmentVariableA,
    ::GetStdHandle,
    ::SetErrorMode,
    ::ConvertSidToStringSidA,
    ::EqualSid,
    ::GetSecurityInfo,
    ::GetTokenInformation,
    ::IsWellKnownSid,
    ::OpenProcess,
    ::OpenProcessToken,
    ::GlobalMemoryStatusEx,
    ::RemoveDirectoryW,
};

SystemCalls calls = kRealCalls;

}  // namespace

SystemCalls& systemCalls() { return calls; }

// Assigns into the same object, so references obtained earlier stay valid and see the restored
// entries.
void restoreSystemCalls() { calls = kRealCalls; }

}  // namespace korvan
