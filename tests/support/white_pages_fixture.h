// White-pages files for tests: records built field by field, with every byte
// the search does not read left 00h.
#ifndef KORVAN_TESTS_SUPPORT_WHITE_PAGES_FIXTURE_H_
#define KORVAN_TESTS_SUPPORT_WHITE_PAGES_FIXTURE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace korvan::testing {

struct FixtureRecord {
  char type = 'U';
  std::uint8_t status = 0;
  std::string to;
  std::string at;
};

// One 272-byte record; the length bytes are the lengths of the texts.
std::string whitePagesRecord(const FixtureRecord& record);
// Record 1 (never searched, left 00h) followed by the given records.
std::string whitePagesFile(const std::vector<FixtureRecord>& records);
// The six-record file of the worked example: records 2 to 6.
std::string workedExampleFile();

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_WHITE_PAGES_FIXTURE_H_
