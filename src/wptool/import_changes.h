// What an import would change in the white-pages file it replaces, call by
// call: korvan-wp import --dry-run.
#ifndef KORVAN_WPTOOL_IMPORT_CHANGES_H_
#define KORVAN_WPTOOL_IMPORT_CHANGES_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/text.h"
#include "whitepages/whitepages_format.h"

namespace korvan {

// A record as a listing sees it: its TO and AT addresses as their length
// bytes give them, its type, and whether its status makes it current.
struct CallRecord {
  Text to;
  Text at;
  char type = 0;
  bool current = false;

  bool operator==(const CallRecord&) const = default;
};

CallRecord callRecordOf(RecordBytes record);

// The records of a white-pages file from record 2 on (record 1 is the
// host's own and never listed), a part-record at the end read with 00h for
// its missing bytes; none for a file that is not there, nothing when it
// cannot be read or is no regular file (which is never opened).
std::optional<std::vector<CallRecord>> readCallRecords(const std::string& path);

struct ChangeCounts {
  std::uint64_t added = 0;
  std::uint64_t gone = 0;
  std::uint64_t atChanged = 0;
  std::uint64_t typeChanged = 0;
  std::uint64_t turnedStale = 0;
  std::uint64_t turnedCurrent = 0;
  std::uint64_t unchanged = 0;

  bool operator==(const ChangeCounts&) const = default;
};

// Writes a line for each call whose records differ, by the call's first
// record in each: the calls of after in their order, then those gone in the
// order of before. A call is its TO address; records without one are left
// out.
ChangeCounts writeChanges(const std::vector<CallRecord>& before,
                          const std::vector<CallRecord>& after,
                          std::ostream& out);

// "1 added, 2 gone, 0 with a new AT address, ..."
Text changeCountsText(const ChangeCounts& counts);

}  // namespace korvan

#endif  // KORVAN_WPTOOL_IMPORT_CHANGES_H_
