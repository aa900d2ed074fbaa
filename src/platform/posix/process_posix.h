// The process's environment and free memory on POSIX.
#ifndef KORVAN_PLATFORM_POSIX_PROCESS_POSIX_H_
#define KORVAN_PLATFORM_POSIX_PROCESS_POSIX_H_

#include "platform/process.h"

namespace korvan {

class PosixProcess : public Process {
 public:
  Text environmentValue(std::string_view name) override;
  // The smaller of the system's available memory and the headroom under the
  // address-space and data limits, capped at 2^31 - 1.
  std::int64_t freeMemory() override;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_PROCESS_POSIX_H_
