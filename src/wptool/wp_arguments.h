// The command line of korvan-wp: the command to run and what it was asked,
// or a request for the help text or the version, or a usage error in plain
// words.
#ifndef KORVAN_WPTOOL_WP_ARGUMENTS_H_
#define KORVAN_WPTOOL_WP_ARGUMENTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "wptool/find_command.h"
#include "wptool/import_command.h"
#include "wptool/record_commands.h"

namespace korvan {

struct WpArguments {
  enum class Action {
    kMake,
    kDump,
    kGen,
    kImport,
    kFind,
    kHelp,
    kVersion,
    kUsageError
  };
  Action action = Action::kUsageError;
  MakeRequest make;
  std::string dumpFile;
  GenRequest gen;
  ImportRequest import;
  FindRequest find;
  // For a usage error: what is wrong, one line without the program's name
  // (empty when the usage lines say it all), and whether the usage lines
  // follow it.
  Text problem;
  bool showUsage = false;
};

// Reads the arguments after the program's name. today is the day an import
// is as of unless --as-of names another.
WpArguments parseWpArguments(const std::vector<std::string_view>& args,
                             std::int64_t today);

// The usage lines, printed with some usage errors and before the help.
Text wpUsage();
// The whole help text: the usage lines, each command, the import's sources
// and mapping, and the text form.
Text wpHelp();

}  // namespace korvan

#endif  // KORVAN_WPTOOL_WP_ARGUMENTS_H_
