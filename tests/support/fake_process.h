// A process whose environment and free memory a test chooses.
#ifndef KORVAN_TESTS_SUPPORT_FAKE_PROCESS_H_
#define KORVAN_TESTS_SUPPORT_FAKE_PROCESS_H_

#include <functional>
#include <map>
#include <string>

#include "platform/process.h"

namespace korvan::testing {

class FakeProcess : public Process {
 public:
  std::map<std::string, std::string, std::less<>> environment;
  std::int64_t freeBytes = 1 << 20;

  Text environmentValue(std::string_view name) override {
    auto entry = environment.find(name);
    return entry == environment.end() ? Text() : entry->second;
  }
  std::int64_t freeMemory() override { return freeBytes; }
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_FAKE_PROCESS_H_
