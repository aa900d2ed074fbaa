// What the program learns about its own process: the environment and the
// memory still free for its data.
#ifndef KORVAN_PLATFORM_PROCESS_H_
#define KORVAN_PLATFORM_PROCESS_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace korvan {

class Process {
 public:
  virtual ~Process() = default;
  // The value of the environment entry whose name is exactly name, or the
  // empty text.
  virtual Text environmentValue(std::string_view name) = 0;
  // Bytes still free for the program's data, at most 2^31 - 1.
  virtual std::int64_t freeMemory() = 0;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_PROCESS_H_
