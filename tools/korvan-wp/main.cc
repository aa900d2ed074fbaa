// korvan-wp: the white-pages file tool. make turns the text form into a
// binary file, dump prints a file in the text form, gen writes a synthetic
// file, import turns a host's own white pages into one, find shows the
// records that hold a call. The arguments and the commands live in the
// wptool library; this wires them to the standard streams.
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "common/version.h"
#include "wptool/find_command.h"
#include "wptool/import_command.h"
#include "wptool/record_commands.h"
#include "wptool/tool_output.h"
#include "wptool/wp_arguments.h"

namespace korvan {
namespace {

int printed(std::ostream& out) { return out.flush() ? kSuccess : kFailure; }

int usageError(const WpArguments& arguments) {
  if (!arguments.problem.empty()) fail(std::cerr, arguments.problem);
  if (arguments.showUsage) std::cerr << wpUsage();
  return kUsageError;
}

int run(const WpArguments& arguments) {
  using Action = WpArguments::Action;
  switch (arguments.action) {
    case Action::kMake:
      return makeCommand(arguments.make, std::cerr);
    case Action::kDump:
      return dumpCommand(arguments.dumpFile, std::cerr);
    case Action::kGen:
      return genCommand(arguments.gen, std::cerr);
    case Action::kImport:
      return importCommand(arguments.import, std::cout, std::cerr);
    case Action::kFind:
      return findCommand(arguments.find, std::cout, std::cerr);
    case Action::kHelp:
      std::cout << wpHelp();
      return printed(std::cout);
    case Action::kVersion:
      std::cout << "korvan-wp " KORVAN_VERSION "\n";
      return printed(std::cout);
    case Action::kUsageError:
      break;
  }
  return usageError(arguments);
}

}  // namespace
}  // namespace korvan

// An allocation failure anywhere ends the run with a message, never an
// abort; an output file begun is dropped on the way, so nothing is written.
int main(int argc, char** argv) {
  try {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return korvan::run(korvan::parseWpArguments(args, korvan::today()));
  } catch (const std::bad_alloc&) {
    return korvan::fail(std::cerr, "not enough memory; nothing was written");
  }
}
