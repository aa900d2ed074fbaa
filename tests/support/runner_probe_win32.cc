// korvan_runner_probe: a Windows program for the tests of the program
// runner, which shows what it was given. Its first argument says what to do:
//   arguments     each further argument on a line of standard output
//   copy          standard input to standard output, then "done" on error
//   exit N        end with exit code N
//   environment   each entry of the environment on a line
//   directory     the current directory
//   input-type    what standard input is: "character" (NUL), "pipe", "disk"
//   flood         write to standard output until stopped
//   wait          wait until stopped
//   crash         end by an unhandled access violation
//   leave-running start "wait" with this program's standard handles, write
//                 its process id, and end
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void put(HANDLE stream, const std::string& text) {
  DWORD written = 0;
  WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

void out(const std::string& text) {
  put(GetStdHandle(STD_OUTPUT_HANDLE), text);
}

void copyInput() {
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk, sizeof chunk, &got,
                  nullptr) &&
         got > 0) {
    out(std::string(chunk, got));
  }
  put(GetStdHandle(STD_ERROR_HANDLE), "done\n");
}

void showEnvironment() {
  char* block = GetEnvironmentStringsA();
  for (const char* entry = block; *entry; entry += std::strlen(entry) + 1) {
    out(std::string(entry) + "\n");
  }
  FreeEnvironmentStringsA(block);
}

void showDirectory() {
  char directory[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, directory);
  out(std::string(directory, length) + "\n");
}

void showInputType() {
  switch (GetFileType(GetStdHandle(STD_INPUT_HANDLE))) {
    case FILE_TYPE_CHAR:
      out("character\n");
      break;
    case FILE_TYPE_PIPE:
      out("pipe\n");
      break;
    case FILE_TYPE_DISK:
      out("disk\n");
      break;
    default:
      out("unknown\n");
  }
}

LONG WINAPI endWithTheException(EXCEPTION_POINTERS*) {
  return EXCEPTION_EXECUTE_HANDLER;
}

// Starts this program again with "wait", handing on the standard handles.
void leaveRunning() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"probe wait";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &child)) {
    put(GetStdHandle(STD_ERROR_HANDLE), "cannot start\n");
    return;
  }
  out(std::to_string(child.dwProcessId) + "\n");
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

}  // namespace

int main(int argc, char** argv) {
  // No dialog box and no debugger for the crash (under wine a debugger
  // would start a desktop that holds the pipes open): the program ends at
  // once with the exception's status, which the runner sees.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(endWithTheException);
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "arguments") {
    for (int i = 2; i < argc; ++i) out(std::string(argv[i]) + "\n");
  } else if (what == "copy") {
    copyInput();
  } else if (what == "exit" && argc > 2) {
    return std::atoi(argv[2]);
  } else if (what == "environment") {
    showEnvironment();
  } else if (what == "directory") {
    showDirectory();
  } else if (what == "input-type") {
    showInputType();
  } else if (what == "flood") {
    for (std::string line(1000, 'x');;) out(line);
  } else if (what == "wait") {
    Sleep(INFINITE);
  } else if (what == "leave-running") {
    leaveRunning();
  } else if (what == "crash") {
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0,
                   nullptr);
  } else {
    put(GetStdHandle(STD_ERROR_HANDLE), "korvan_runner_probe: unknown use\n");
    return 2;
  }
  return 0;
}
