// The command line of an adapter: options first ("--name VALUE" or
// "--name=VALUE", flags "--name", "--help", "--version"), then the operands.
// Options are looked for only before the first operand or "--", so that a
// host's arguments after them (a user's words) are never taken as options.
#ifndef KORVAN_ADAPTERS_ADAPTER_OPTIONS_H_
#define KORVAN_ADAPTERS_ADAPTER_OPTIONS_H_

#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "common/text.h"
#include "platform/process.h"
#include "platform/tool_services/host_access.h"

namespace korvan {

struct AdapterOptions {
  std::map<Text, Text> values;  // by name without "--"
  std::set<Text> flags;         // the flags given, by name without "--"
  bool help = false;
  bool version = false;
  std::vector<std::string_view> operands;
  Text problem;  // a usage fault in plain words
};

// valueOptions are the names (without "--") that take a value, flagOptions
// those that take none.
AdapterOptions readAdapterOptions(
    const std::vector<std::string_view>& arguments,
    const std::vector<std::string_view>& valueOptions,
    const std::vector<std::string_view>& flagOptions = {});

// The value of an option, or nothing.
std::optional<Text> optionValue(const AdapterOptions& options,
                                std::string_view name);

// The BBS directory (the one holding KORVAN.CFG): --bbs DIR, else KORVAN_BBS
// from the environment, else the host's default (none on Windows: empty),
// each as pathAsGiven reads it.
Text bbsDirectoryOf(const AdapterOptions& options, Process& process);
// Where the help says the BBS directory comes from.
Text bbsDirectorySources();

// The options file of a program a host starts with no options of the
// sysop's (korvan-pg under BPQ32): beside the program, its name with .opt
// for .exe (korvan-pg.opt), one option a line as on the command line
// ("--bbs C:\BPQ\KORVAN", "--cr"); blank lines and lines that begin with #
// are left out. Its options stand before the command line's, which win.
Text optionsFileBeside(std::string_view programPath);
// Its arguments, or the line that is no option, in plain words.
StatusOr<std::vector<Text>> readOptionsFile(std::string_view text);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_ADAPTER_OPTIONS_H_
