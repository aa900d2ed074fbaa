// korvan-wp import: a host's own white pages into the file korvan searches.
#ifndef KORVAN_WPTOOL_IMPORT_COMMAND_H_
#define KORVAN_WPTOOL_IMPORT_COMMAND_H_

#include <cstddef>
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

// Reads every file, then writes the white-pages file: kSuccess when it was
// written (or, in a dry run, all was read), kFailure when nothing was.
// Problems and the summary line go to errors; a dry run's changes to out.
int importCommand(const ImportRequest& request, std::ostream& out,
                  std::ostream& errors);

// The day number of today (UTC), the default as-of day.
std::int64_t today();

// The help text: every source and how its entries become records.
Text importHelp();

}  // namespace korvan

#endif  // KORVAN_WPTOOL_IMPORT_COMMAND_H_
