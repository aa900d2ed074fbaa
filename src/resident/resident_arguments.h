// The command line of korvan-callbook: what to serve and how, or a request
// for the help text or the version, or a usage error in plain words.
#ifndef KORVAN_RESIDENT_RESIDENT_ARGUMENTS_H_
#define KORVAN_RESIDENT_RESIDENT_ARGUMENTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "callbook/callbook.h"
#include "resident/database_file.h"

namespace korvan {

struct ResidentSettings {
  std::uint8_t id = kDefaultMultiplexId;
  // The database, its format and --force.
  DatabaseSource database;
  std::string formatName = "text";

  bool operator==(const ResidentSettings&) const = default;
};

struct ResidentArguments {
  enum class Action { kServe, kHelp, kVersion, kUsageError };
  Action action = Action::kServe;
  ResidentSettings settings;
  // For a usage error: what is wrong, one line without the program's name.
  std::string problem;
};

// Reads the arguments after the program's name, in order: the first --help
// or --version, or the first fault, ends the reading.
ResidentArguments parseResidentArguments(
    const std::vector<std::string_view>& args);

// The usage lines, printed with a usage error and before the help text.
std::string_view residentUsage();
// The help text that follows the usage lines.
std::string residentHelp();

}  // namespace korvan

#endif  // KORVAN_RESIDENT_RESIDENT_ARGUMENTS_H_
