// FBB WP.SYS files for tests, in either record size, laid out field by
// field with offsets written here by hand (the 202-byte ones as
// fbb_format.h reads them), so that a test never builds its input with the
// code it tests: callsign at 0, name at 7, changed at 21, seen at 22, the
// two longs (4 or 8 bytes) at 24, then the home BBSs, zips and QTHs.
#ifndef KORVAN_TESTS_SUPPORT_FBB_WP_FIXTURE_H_
#define KORVAN_TESTS_SUPPORT_FBB_WP_FIXTURE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::testing {

inline constexpr std::int64_t kFbbFixtureTime = 1766000000;  // 2025-12-17

struct FbbRecord {
  std::string call;
  std::string home;
  std::int64_t lastModified = kFbbFixtureTime;
  std::int64_t lastSeen = kFbbFixtureTime;
  std::string name = "Alice";
  std::string qth = "Alicetown";
  char changed = 'U';  // the kind FBB keeps until its maintenance: U, G, I, 0
};

inline void putFixtureText(std::string& record, std::size_t offset,
                           std::string_view text) {
  record.replace(offset, text.size(), text);
}

inline std::string fbbRecord(const FbbRecord& r, std::size_t size) {
  std::size_t longWidth = size == 202 ? 8 : 4;
  std::size_t home = 24 + 2 * longWidth;
  std::string record(size, '\0');
  putFixtureText(record, 0, r.call);
  putFixtureText(record, 7, r.name);
  record[21] = r.changed;
  record[22] = 3;
  for (std::size_t i = 0; i < longWidth; ++i) {
    record[24 + i] = static_cast<char>(
        static_cast<std::uint64_t>(r.lastModified) >> (8 * i));
    record[24 + longWidth + i] =
        static_cast<char>(static_cast<std::uint64_t>(r.lastSeen) >> (8 * i));
  }
  putFixtureText(record, home, r.home);
  putFixtureText(record, home + 82, "11111");
  putFixtureText(record, home + 100, r.qth);
  return record;
}

inline std::string fbbFile(const std::vector<FbbRecord>& records,
                           std::size_t size) {
  std::string file;
  for (const FbbRecord& r : records) file += fbbRecord(r, size);
  return file;
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_FBB_WP_FIXTURE_H_
