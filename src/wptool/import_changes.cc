/*
 * Compares two lists of white-pages records and writes what differs, call by call. One list is
 * read from the file on disk; the other is built by the caller, one record at a time, through the
 * same decoding, so both sides compare field by field. Each list is indexed by TO address; a walk
 * over the new list finds added and changed calls, then a walk over the old one finds those gone.
 * The counts gathered on the way are turned into words separately.
 */
#include "wptool/import_changes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace korvan {
namespace {

Text shownByte(char c) { return escapedForDisplay(std::string_view(&c, 1)); }

Text shownAddress(const Text& address) {
  return address.empty() ? Text("(none)") : escapedForDisplay(address);
}

Text currentWord(bool current) { return current ? "current" : "stale"; }

Text describe(const CallRecord& record) {
  return "AT " + shownAddress(record.at) + ", type " + shownByte(record.type) +
         ", " + currentWord(record.current);
}

void writeLine(std::ostream& out, std::string_view what,
               const CallRecord& record, const Text& details) {
  out << what << ' ' << escapedForDisplay(record.to) << ": " << details << '\n';
}

// Each call's first record: later ones are what a listing also counts, but
// an import writes one record a call.
std::unordered_map<Text, const CallRecord*> firstRecords(
    const std::vector<CallRecord>& records) {
  // The map points into the vector passed in, so that vector must outlive it and must not grow
  // meanwhile. emplace leaves an existing key alone, which is what makes the first record win.
  std::unordered_map<Text, const CallRecord*> first;
  first.reserve(records.size());
  for (const CallRecord& record : records) {
    if (!record.to.empty()) first.emplace(record.to, &record);
  }
  return first;
}

// The changes of one call between its record before and after.
Text differences(const CallRecord& was, const CallRecord& is,
                 ChangeCounts& counts) {
  // Each differing field adds to its own counter, so a call with a new AT address and a new type
  // is one line but counts in both.
  Text details;
  auto add = [&](const Text& text) {
    details += (details.empty() ? "" : ", ") + text;
  };
  if (was.at != is.at) {
    add("AT " + shownAddress(is.at) + ", was " + shownAddress(was.at));
    ++counts.atChanged;
  }
  if (was.type != is.type) {
    add("type " + shownByte(is.type) + ", was " + shownByte(was.type));
    ++counts.typeChanged;
  }
  if (was.current != is.current) {
    add(is.current ? "turned current" : "turned stale");
    ++(is.current ? counts.turnedCurrent : counts.turnedStale);
  }
  return details;
}

}  // namespace

CallRecord callRecordOf(RecordBytes record) {
  CallRecord call;
  call.to = recordAddress(record, kToAddressField);
  call.at = recordAddress(record, kAtAddressField);
  call.type = static_cast<char>(recordByte(record, kTypeOffset));
  call.current = recordByte(record, kStatusOffset) <= kHighestCurrentStatus;
  return call;
}

std::optional<std::vector<CallRecord>> readCallRecords(
    const std::string& path) {
  std::vector<CallRecord> records;
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  // A missing file gives an empty list, so a first import shows its calls as added.
  if (status.type() == std::filesystem::file_type::not_found) return records;
  // Only a regular file is opened: a FIFO would hold the open.
  if (!std::filesystem::is_regular_file(status)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  RecordBuffer record;
  if (!in.read(record.data(), kRecordSize)) return records;  // record 1
  for (;;) {
    // A short read still reports its bytes through gcount, and the read after it gets 0 and ends
    // the loop. A file of three and a half records yields three: 2, 3 and the padded 4.
    in.read(record.data(), kRecordSize);
    auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    // A part-record at the end reads with 00h for its missing bytes.
    std::fill(record.begin() + got, record.end(), '\0');
    records.push_back(callRecordOf(record));
  }
  // Reaching the end sets eof and fail too; only bad tells a read error from it.
  if (in.bad()) return std::nullopt;
  return records;
}

ChangeCounts writeChanges(const std::vector<CallRecord>& before,
                          const std::vector<CallRecord>& after,
                          std::ostream& out) {
  ChangeCounts counts;
  std::unordered_map<Text, const CallRecord*> was = firstRecords(before);
  std::unordered_map<Text, const CallRecord*> is = firstRecords(after);
  for (const CallRecord& record : after) {
    auto found = is.find(record.to);
    // Comparing addresses, not contents, skips later duplicates even when they are identical; a
    // record without a TO address is not in the map at all.
    if (found == is.end() || found->second != &record) continue;
    auto old = was.find(record.to);
    if (old == was.end()) {
      writeLine(out, "added", record, describe(record));
      ++counts.added;
      continue;
    }
    Text details = differences(*old->second, record, counts);
    if (details.empty()) {
      ++counts.unchanged;
    } else {
      writeLine(out, "changed", record, details);
    }
  }
  for (const CallRecord& record : before) {
    auto found = was.find(record.to);
    if (found == was.end() || found->second != &record) continue;
    if (is.count(record.to) == 0) {
      writeLine(out, "gone", record, describe(record));
      ++counts.gone;
    }
  }
  return counts;
}

Text changeCountsText(const ChangeCounts& counts) {
  return std::to_string(counts.added) + " added, " +
         std::to_string(counts.gone) + " gone, " +
         std::to_string(counts.atChanged) + " with a new AT address, " +
         std::to_string(counts.typeChanged) + " with a new type, " +
         std::to_string(counts.turnedStale) + " turned stale, " +
         std::to_string(counts.turnedCurrent) + " turned current, " +
         std::to_string(counts.unchanged) + " unchanged";
}

}  // namespace korvan
