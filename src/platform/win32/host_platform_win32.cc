// The platform of a Windows host: the real services, one of each.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/command_interpreter_win32.h"
#include "platform/win32/console_win32.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/host_inspection_win32.h"
#include "platform/win32/multiplex_win32.h"
#include "platform/win32/process_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {

struct HostPlatform::Services {
  Win32FileSystem fileSystem;
  Win32Console console{systemCalls().getStdHandle(STD_ERROR_HANDLE)};
  Win32Process process;
  Win32CommandInterpreter commandInterpreter;
  MultiplexWin32 multiplex;
  Win32HostInspection hostInspection;
};

HostPlatform::HostPlatform() : services_(std::make_unique<Services>()) {
  // No dialog box ever waits for a sysop: a failure is the program's own.
  systemCalls().setErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  platform_ = platformOver(*services_);
}

HostPlatform::~HostPlatform() = default;

}  // namespace korvan
