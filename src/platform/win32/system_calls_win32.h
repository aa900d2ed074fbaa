// The Win32 calls behind the file, pipe and process services, reachable
// through one table so that a test can make, say, the third WriteFile fail
// with ERROR_DISK_FULL. The platform code reaches the host system only
// through this table. Two kinds of call stay outside it, as they ask nothing
// of the host: GetLastError (and nothing else) reads the error of the entry
// just called, as errno does on POSIX; byte-order helpers (htons, ntohs) and
// the C library's formatting (snprintf) are plain computation.
#ifndef KORVAN_PLATFORM_WIN32_SYSTEM_CALLS_WIN32_H_
#define KORVAN_PLATFORM_WIN32_SYSTEM_CALLS_WIN32_H_

#include <io.h>
#include <windows.h>
// After windows.h, which they need (WIN32_LEAN_AND_MEAN keeps the old
// winsock.h out of it).
#include <aclapi.h>
#include <sddl.h>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace korvan {

struct SystemCalls {
  decltype(&::CreateFileW) createFile;
  decltype(&::ReadFile) readFile;
  decltype(&::WriteFile) writeFile;
  decltype(&::CloseHandle) closeHandle;
  decltype(&::GetFileSizeEx) getFileSize;
  decltype(&::SetFilePointerEx) setFilePointer;
  decltype(&::SetEndOfFile) setEndOfFile;
  decltype(&::GetFileInformationByHandle) getFileInformation;
  decltype(&::GetFileType) getFileType;
  decltype(&::DeleteFileW) deleteFile;
  decltype(&::CreateDirectoryW) createDirectory;
  decltype(&::GetFileAttributesW) getFileAttributes;
  decltype(&::FindFirstFileW) findFirstFile;
  decltype(&::LockFileEx) lockFile;
  decltype(&::MoveFileExW) moveFile;
  decltype(&::GetTempFileNameW) getTempFileName;
  decltype(&::CreateProcessW) createProcess;
  decltype(&::CreateNamedPipeW) createNamedPipe;
  decltype(&::ConnectNamedPipe) connectNamedPipe;
  decltype(&::WaitNamedPipeW) waitNamedPipe;
  decltype(&::GetNamedPipeServerProcessId) getNamedPipeServerProcessId;
  // Events, waits and the console's events, for the resident server.
  decltype(&::CreateEventW) createEvent;
  decltype(&::SetEvent) setEvent;
  decltype(&::ResetEvent) resetEvent;
  decltype(&::WaitForSingleObject) waitForSingleObject;
  decltype(&::WaitForMultipleObjects) waitForMultipleObjects;
  decltype(&::GetOverlappedResult) getOverlappedResult;
  decltype(&::CancelIoEx) cancelIo;
  decltype(&::SetConsoleCtrlHandler) setConsoleCtrlHandler;
  decltype(&::ConvertStringSecurityDescriptorToSecurityDescriptorA)
      convertSecurityDescriptor;
  decltype(&::LocalFree) localFree;
  // More of a directory's entries.
  decltype(&::FindNextFileW) findNextFile;
  decltype(&::FindClose) findClose;
  // The console, the environment, processes and their security.
  decltype(&::GetExitCodeProcess) getExitCodeProcess;
  decltype(&::TerminateProcess) terminateProcess;
  decltype(&::GetSystemDirectoryW) getSystemDirectory;
  decltype(&::FillConsoleOutputAttribute) fillConsoleOutputAttribute;
  decltype(&::FillConsoleOutputCharacterA) fillConsoleOutputCharacter;
  decltype(&::GetConsoleMode) getConsoleMode;
  decltype(&::GetConsoleScreenBufferInfo) getConsoleScreenBufferInfo;
  decltype(&::SetConsoleCursorPosition) setConsoleCursorPosition;
  decltype(&::GetCurrentDirectoryW) getCurrentDirectory;
  decltype(&::GetEnvironmentVariableW) getEnvironmentVariable;
  decltype(&::GetEnvironmentVariableA) getEnvironmentVariableNarrow;
  decltype(&::GetStdHandle) getStdHandle;
  decltype(&::SetErrorMode) setErrorMode;
  decltype(&::ConvertSidToStringSidA) convertSidToStringSid;
  decltype(&::EqualSid) equalSid;
  decltype(&::GetSecurityInfo) getSecurityInfo;
  decltype(&::GetTokenInformation) getTokenInformation;
  decltype(&::IsWellKnownSid) isWellKnownSid;
  decltype(&::OpenProcess) openProcess;
  decltype(&::OpenProcessToken) openProcessToken;
  decltype(&::GetUserNameW) getUserName;
  decltype(&::GlobalMemoryStatusEx) globalMemoryStatus;
  // Directories.
  decltype(&::RemoveDirectoryW) removeDirectory;
  // The adapters' host access and standard connection.
  decltype(&::SetCurrentDirectoryW) setCurrentDirectory;
  decltype(&::GetFullPathNameW) getFullPathName;
  decltype(&::GetCurrentProcessId) getCurrentProcessId;
  decltype(&::PeekNamedPipe) peekNamedPipe;
  decltype(&::SetHandleInformation) setHandleInformation;
  decltype(&::Sleep) sleep;
  decltype(&::_setmode) setMode;
  // Sockets, for the listening server.
  decltype(&::WSAStartup) wsaStartup;
  decltype(&::WSACleanup) wsaCleanup;
  decltype(&::WSAGetLastError) wsaGetLastError;
  decltype(&::WSASocketW) wsaSocket;
  decltype(&::bind) bind;
  decltype(&::listen) listen;
  decltype(&::accept) accept;
  decltype(&::select) select;
  decltype(&::recv) recv;
  decltype(&::send) send;
  decltype(&::shutdown) shutdown;
  decltype(&::closesocket) closeSocket;
  decltype(&::getsockname) getSocketName;
  decltype(&::setsockopt) setSocketOption;
  decltype(&::ioctlsocket) ioctlSocket;
  decltype(&::inet_pton) inetPton;
  decltype(&::inet_ntop) inetNtop;
  // The host's texts: its error messages and the conversion between its
  // code page and UTF-16 names.
  decltype(&::FormatMessageA) formatMessage;
  decltype(&::MultiByteToWideChar) multiByteToWideChar;
  decltype(&::WideCharToMultiByte) wideCharToMultiByte;
  // The process's own handle, and the processors it may run on.
  decltype(&::GetCurrentProcess) getCurrentProcess;
  decltype(&::GetProcessAffinityMask) getProcessAffinityMask;
  // A replacement over readers (output_file_win32.cc).
  decltype(&::SetFileInformationByHandle) setFileInformation;
  // The program's own file, for korvan-pg's options file.
  decltype(&::GetModuleFileNameW) getModuleFileName;
};

// The table in use. Tests may replace entries and must put them back
// (restoreSystemCalls).
SystemCalls& systemCalls();
void restoreSystemCalls();

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_SYSTEM_CALLS_WIN32_H_
