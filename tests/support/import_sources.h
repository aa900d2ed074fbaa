// A source file of each host that korvan-wp imports, of a given number of
// entries: the same calls in every host's own form.
#ifndef KORVAN_TESTS_SUPPORT_IMPORT_SOURCES_H_
#define KORVAN_TESTS_SUPPORT_IMPORT_SOURCES_H_

#include <string>
#include <vector>

#include "support/fbb_wp_fixture.h"

namespace korvan::testing {

// count entries, Q1A00 on, at Q2BBS, all last seen 2025-12-17 (2025-12-20
// for bulletins), as "fbb" (202-byte records), "bpq", "bulletin" or "jnos"
// write them.
inline std::string sourceOfEntries(const std::string& from, int count) {
  auto call = [](int i) {
    return "Q1A" + std::string(i < 10 ? "0" : "") + std::to_string(i);
  };
  std::string text;
  std::vector<FbbRecord> records;
  if (from == "bpq") text = "WP :\n{\n  R0 : { c = \"\"; };\n";
  for (int i = 0; i < count; ++i) {
    if (from == "fbb") records.push_back({call(i), "Q2BBS"});
    if (from == "bpq") {
      text += "  R" + std::to_string(i + 1) + " : { c = \"" + call(i) +
              "\"; T = 85; h = \"Q2BBS\"; ls = 1766000000L; };\n";
    }
    if (from == "bulletin") {
      text += "On 251220 " + call(i) + "/U @ Q2BBS zip 1 A B\n";
    }
    if (from == "jnos") text += call(i) + "@q2bbs 1766000000\n";
  }
  if (from == "bpq") text += "};\n";
  return from == "fbb" ? fbbFile(records, 202) : text;
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_IMPORT_SOURCES_H_
