/*
 * Reads environment variables and the amount of free memory through the systemCalls() table.
 * Failures become plain results: an empty text for a variable, kMemoryCap for memory.
 */
#include "platform/win32/process_win32.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/system_calls_win32.h"

namespace korvan {

Text Win32Process::environmentValue(std::string_view name) {
  std::string key(name);
  if (key.empty() || key.find('=') != std::string::npos) return {};
  // The first call returns the size with the ending NUL, the second the length without it: "abc"
  // gives 4, then 3. A length of size or more means the value grew in between.
  DWORD size =
      systemCalls().getEnvironmentVariableNarrow(key.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::string value(size, '\0');
  DWORD length = systemCalls().getEnvironmentVariableNarrow(key.c_str(),
                                                            value.data(), size);
  if (length == 0 || length >= size) return {};
  value.resize(length);
  return value;
}

std::int64_t Win32Process::freeMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!systemCalls().globalMemoryStatus(&status)) return kMemoryCap;
  std::uint64_t available =
      std::min(status.ullAvailPhys, status.ullAvailVirtual);
  return static_cast<std::int64_t>(
      std::min<std::uint64_t>(available, kMemoryCap));
}

}  // namespace korvan
