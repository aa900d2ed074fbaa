// Synthetic white-pages files for tests and benchmarks: the same settings
// give the same bytes on every machine. AT and TO addresses are drawn from
// a set of distinct keys, most records are current, and the types are mixed.
#ifndef KORVAN_WHITEPAGES_RECORD_GENERATOR_H_
#define KORVAN_WHITEPAGES_RECORD_GENERATOR_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/text.h"

namespace korvan {

struct GeneratorSettings {
  static constexpr std::uint32_t kMostKeys = 1000000;

  std::uint64_t records = 0;
  std::uint64_t seed = 1;
  std::uint32_t keys = 300;  // 1 to kMostKeys distinct addresses of each kind
};

// Hands the file's bytes to sink in blocks of whole records, record 1 first.
void generateWhitePages(const GeneratorSettings& settings,
                        const std::function<void(std::string_view)>& sink);

// Address number i (0 <= i < kMostKeys) of each kind. AT addresses are 6 to
// 9 bytes and TO addresses 6; distinct numbers differ in their first 6 bytes.
Text generatedAtAddress(std::uint32_t i);
Text generatedToAddress(std::uint32_t i);

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_RECORD_GENERATOR_H_
