// An entry sink for the reader tests: keeps copies of what a reader hands
// over, entries and unreadable lines alike, in their order.
#ifndef KORVAN_TESTS_IMPORTERS_RECORDING_SINK_H_
#define KORVAN_TESTS_IMPORTERS_RECORDING_SINK_H_

#include <optional>
#include <string>
#include <vector>

#include "importers/import_entry.h"

namespace korvan::testing {

struct RecordedEntry {
  std::string call;
  std::string homeBbs;
  EntryKind kind = EntryKind::kUser;
  std::optional<std::int64_t> lastSeen = std::nullopt;
  bool operator==(const RecordedEntry&) const = default;
};

class RecordingSink : public EntrySink {
 public:
  void entry(const ImportEntry& e) override {
    entries.push_back(
        {std::string(e.call), std::string(e.homeBbs), e.kind, e.lastSeen});
  }
  void unreadable(std::string_view where, std::string_view why) override {
    problems.push_back(std::string(where) + ": " + std::string(why));
  }

  std::vector<RecordedEntry> entries;
  std::vector<std::string> problems;
};

inline std::ostream& operator<<(std::ostream& out, const RecordedEntry& e) {
  return out << "{" << e.call << " @ " << e.homeBbs << ", kind "
             << static_cast<int>(e.kind) << ", seen "
             << (e.lastSeen ? std::to_string(*e.lastSeen) : "unknown") << "}";
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_IMPORTERS_RECORDING_SINK_H_
