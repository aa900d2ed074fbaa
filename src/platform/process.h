// What the program learns about its own process: the environment and the
// memory still free for its data.
#ifndef KORVAN_PLATFORM_PROCESS_H_
#define KORVAN_PLATFORM_PROCESS_H_

#include <cstdint>
#include <limits>
#include <string_view>

#include "common/text.h"

namespace korvan {

// The most freeMemory tells, on every host: 2^31 - 1.
constexpr std::int64_t kMemoryCap = std::numeric_limits<std::int32_t>::max();

class Process {
 public:
  virtual ~Process() = default;
  // The value of the environment entry whose name is exactly name, or the
  // empty text.
  virtual Text environmentValue(std::string_view name) = 0;
  // Bytes still free for the program's data, at most kMemoryCap.
  virtual std::int64_t freeMemory() = 0;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_PROCESS_H_
