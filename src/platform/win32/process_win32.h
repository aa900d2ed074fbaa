// The process's environment and free memory on Windows.
#ifndef KORVAN_PLATFORM_WIN32_PROCESS_WIN32_H_
#define KORVAN_PLATFORM_WIN32_PROCESS_WIN32_H_

#include "platform/process.h"

namespace korvan {

class Win32Process : public Process {
 public:
  // Windows compares environment names without regard to letter case.
  Text environmentValue(std::string_view name) override;
  // The smaller of the free physical memory and the free address space
  // (GlobalMemoryStatusEx), capped at 2^31 - 1.
  std::int64_t freeMemory() override;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_PROCESS_WIN32_H_
