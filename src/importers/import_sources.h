// The hosts' white pages korvan-wp imports, one entry each: the one list
// that korvan-wp's option, usage and help and korvan --check's messages are
// made from.
#ifndef KORVAN_IMPORTERS_IMPORT_SOURCES_H_
#define KORVAN_IMPORTERS_IMPORT_SOURCES_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string_view>

#include "common/status.h"
#include "common/text.h"
#include "importers/import_entry.h"

namespace korvan {

enum class ImportSource { kFbb, kBpq, kBulletin, kJnos };

struct ImportSourceEntry {
  ImportSource source;
  std::string_view name;         // what --from gives: "fbb", "bpq", ...
  std::string_view description;  // for the header record and messages
  std::string_view help;         // lines after "  --from NAME", indented
};

// Every source, in the order of the help.
std::span<const ImportSourceEntry> importSources();
const ImportSourceEntry& importSource(ImportSource source);

// The name that --from gives a source ("fbb", "bpq", ...).
std::optional<ImportSource> importSourceNamed(std::string_view name);
// Every source's name in the order of the help, joined: "fbb|bpq|..." with
// "|" for both, "fbb, bpq, bulletin or jnos" with ", " and " or ".
Text importSourceNames(std::string_view separator, std::string_view last);

// Reads one file of the source, length bytes long, into sink, by the
// source's reader (import_source_readers.cc, a switch over every source,
// apart from the table so that korvan --check, which needs the names, links
// no reader). layout is what --layout gave (FBB's record size), if
// anything. Trouble for a file it cannot read as the source at all: then
// nothing of it is to be written.
Status readImportSource(ImportSource source, std::istream& in,
                        std::uint64_t length, std::optional<std::size_t> layout,
                        EntrySink& sink);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_IMPORT_SOURCES_H_
