// korvan-wp import: a host's own white pages into the file korvan searches.
#ifndef KORVAN_WPTOOL_IMPORT_COMMAND_H_
#define KORVAN_WPTOOL_IMPORT_COMMAND_H_

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "importers/entry_mapping.h"

namespace korvan {

enum class ImportSource { kFbb, kBpq, kBulletin, kJnos };

// "fbb", "bpq", "bulletin" or "jnos".
std::optional<ImportSource> importSourceNamed(std::string_view name);

struct ImportRequest {
  ImportSource source = ImportSource::kFbb;
  std::optional<std::size_t> layout;  // FBB's record size, 194 or 202
  MappingSettings mapping;
  std::vector<std::string> files;
  std::optional<std::string> output;  // standard output when not given
};

// Reads every file, then writes the white-pages file: kSuccess when it was
// written, kFailure when nothing was. Problems and the summary line go to
// errors.
int importCommand(const ImportRequest& request, std::ostream& errors);

// The day number of today (UTC), the default as-of day.
std::int64_t today();

// The help text: every source and how its entries become records.
std::string_view importHelp();

}  // namespace korvan

#endif  // KORVAN_WPTOOL_IMPORT_COMMAND_H_
