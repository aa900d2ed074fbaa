// korvan-wp import: a host's own white pages into the file korvan searches.
#ifndef KORVAN_WPTOOL_IMPORT_COMMAND_H_
#define KORVAN_WPTOOL_IMPORT_COMMAND_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "importers/entry_mapping.h"
#include "importers/import_sources.h"

namespace korvan {

struct ImportRequest {
  ImportSource source = ImportSource::kFbb;
  std::optional<std::size_t> layout;  // FBB's record size, 194 or 202
  MappingSettings mapping;
  std::vector<std::string> files;
  std::optional<std::string> output;  // standard output when not given
  // Writes even a file without an entry (else refused, the output kept).
  bool allowEmpty = false;
  // Reads and maps everything and tells what would change in output (given
  // then), but writes nothing.
  bool dryRun = false;
};

// What an import learns of a source file before and after reading it: a
// file its host rewrote meanwhile (LinBPQ truncates WP.cfg and writes it
// again in place) shows another size or time of last change.
struct SourceStamp {
  std::uint64_t size = 0;
  std::int64_t changed = 0;  // in the file system's own ticks
  // How long before the stamp was taken the file last changed.
  std::chrono::milliseconds age = std::chrono::milliseconds::max();

  bool operator==(const SourceStamp& other) const {
    return size == other.size && changed == other.changed;
  }
};
using SourceStamps =
    std::function<std::optional<SourceStamp>(const std::string& name)>;
// The file system's stamp of a file; nothing when it cannot be read.
std::optional<SourceStamp> fileStamp(const std::string& name);

// A file system keeps the time of last change in steps (a clock tick, on
// Linux at most 10 ms; 2 s on FAT), so a file being written can show the
// same size and time before and after a quick reading: one that changed
// less than this long before it was read is stamped again once that long
// has passed, and taken only if it is still the same.
inline constexpr std::chrono::milliseconds kSettleTime(50);

// How an import watches its sources; tests give stamps of their own.
struct SourceWatch {
  SourceStamps stamps = fileStamp;
  std::chrono::milliseconds settle = kSettleTime;
};

// When a source changed while it was read, every source is read again from
// the first, in all at most this many times; then the import is refused.
inline constexpr int kSourceReadings = 5;
// Of the lines or records of a source that are left out with a problem, the
// first ones are named, the rest counted.
inline constexpr std::size_t kNamedProblems = 10;

// Reads every file, then writes the white-pages file: kSuccess when it was
// written (or, in a dry run, all was read), kFailure when nothing was.
// Problems, warnings and the summary line go to errors; a dry run's changes
// to out. watch tells whether a source changed while it was read.
int importCommand(const ImportRequest& request, std::ostream& out,
                  std::ostream& errors, const SourceWatch& watch = {});

// The day number of today (UTC), the default as-of day.
std::int64_t today();

// The help text: every source and how its entries become records.
Text importHelp();

}  // namespace korvan

#endif  // KORVAN_WPTOOL_IMPORT_COMMAND_H_
