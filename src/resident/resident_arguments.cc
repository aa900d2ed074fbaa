/*
 * Turns the argument list into a ResidentArguments and puts the help text together.
 * parseResidentArguments() walks the list once: isOption() recognises an option in either
 * spelling, optionValue() fetches its value and may advance the index, and takeValue() stores it.
 * Help, version and errors return a fresh result, so settings read before them are dropped. When
 * an option is repeated, its last value stands.
 */
#include "resident/resident_arguments.h"

#include <optional>

#include "platform/tool_services/resident_server.h"

namespace korvan {
namespace {

constexpr std::string_view kUsage =
    "Usage: korvan-callbook [--mux ID] [--format text|uls] [--force] "
    "--db FILE\n"
    "       korvan-callbook --help | --version\n";

// The line break after the opening bracket leaves an empty line below the usage lines.
// residentHelp() puts the server's own help between this text and kHelpEnd.
constexpr std::string_view kHelpStart = R"(
Serves a database of call signs and names to korvan, which then calls the
user by name in its listing and information replies. It loads FILE, then
answers korvan's calls in the foreground until it is stopped (below).

Options:
  --db FILE       the database to serve (required)
  --format FMT    text (the default) or uls
  --force         serve FILE even when it gives no entry or has more
                  malformed lines than good ones
  --mux ID        the multiplex id, read as korvan reads SAMAPI: decimal, or
                  hexadecimal after &H (either case), taken to the nearest
                  whole number; no positive number, or one outside 1 to 255,
                  gives the default &H99 (153). Give the same id as SAMAPI in
                  the host BBS's environment.
  --help          show this text and exit
  --version       show the version and exit
  Every option with a value may also be written --option=VALUE.

Formats:
  text  one entry a line: the call sign, blanks or tabs, then the name to
        the end of the line (trimmed). Empty lines and lines that begin with
        # are skipped.
  uls   the FCC ULS amateur licence dump's EN.dat: |-separated records; of
        the EN records the call sign is field 5 and the name served is the
        first name (field 9), or the entity name (field 8) when the first
        name is empty, as for club licences. Other record types are skipped.
  Call signs compare without regard to letter case; a call sign that occurs
  again keeps its last entry. A name is served cut to 11 bytes. A malformed
  line is reported with its line number and skipped; loading goes on (the
  first 100 are reported, the rest counted). A text file whose lines mostly
  hold "|", and a ULS file without an EN record, are warned about.
  A FILE that gives no entry, or whose malformed lines outnumber its good
  ones, is not served (without --force): the program does not start, and a
  reload keeps the database it had.

)";

constexpr std::string_view kHelpEnd = R"(
Exit status: 0 once stopped, 1 when it cannot start (another program
serving the id, a place for callers it cannot trust, unreadable or unfit
database), 2 for a usage error.
)";

ResidentArguments usageError(std::string problem) {
  ResidentArguments result;
  result.action = ResidentArguments::Action::kUsageError;
  result.problem = std::move(problem);
  return result;
}

ResidentArguments only(ResidentArguments::Action action) {
  ResidentArguments result;
  result.action = action;
  return result;
}

bool isOption(std::string_view arg, std::string_view name) {
  // The "=" must follow the name directly: "--mux=7" matches "--mux", but "--muxer" does not. The
  // size test comes first so that the index stays within arg.
  return arg == name ||
         (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
          arg[name.size()] == '=');
}

// The value of --name VALUE or --name=VALUE at args[i]; i moves past it.
std::optional<std::string_view> optionValue(
    const std::vector<std::string_view>& args, std::size_t& i,
    std::string_view name) {
  std::string_view arg = args[i];
  if (arg == name) {
    // An option that ends the list has no value to step to.
    if (i + 1 >= args.size()) return std::nullopt;
    // The next argument is taken as it stands, even if it begins with "--", so "--db --help" names
    // a file. With the option at index 0, i becomes 1 here and the caller's loop goes on at 2.
    return args[++i];
  }
  // Relies on the caller having checked isOption(), so an "=" stands just after the name.
  // "--db=a=b" gives "a=b", and "--db=" gives an empty value, which is not the same as none.
  return arg.substr(name.size() + 1);
}

// Takes the value of --mux, --db or --format; false when it is no value
// that option takes.
bool takeValue(std::string_view name, std::string_view value,
               ResidentSettings& settings) {
  if (name == "--mux") {
    // No text is refused here, so --mux never leads to a usage error.
    settings.id = multiplexIdFromText(value);
  } else if (name == "--db") {
    settings.database.path = value;
  } else if (value == "text" || value == "uls") {
    // The name is not tested on this branch, because the caller lets only three options through
    // and --format is the one left. A further option needs its own branch ahead of this one.
    settings.database.format =
        value == "uls" ? CallbookFormat::kUls : CallbookFormat::kText;
    // Set together with format, so that the name that is logged agrees with the format that is
    // read.
    settings.formatName = value;
  } else {
    return false;
  }
  return true;
}

}  // namespace

ResidentArguments parseResidentArguments(
    const std::vector<std::string_view>& args) {
  ResidentArguments result;
  ResidentSettings& settings = result.settings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help") return only(ResidentArguments::Action::kHelp);
    if (arg == "--version") return only(ResidentArguments::Action::kVersion);
    if (arg == "--force") {
      settings.database.force = true;
      continue;
    }
    // Without an "=", find() gives npos and the whole argument is the name.
    std::string_view name = arg.substr(0, arg.find('='));
    // "--force=1" ends up here as unknown, since --force is matched only as a whole word.
    if (!isOption(arg, "--mux") && !isOption(arg, "--format") &&
        !isOption(arg, "--db")) {
      return usageError("unknown argument " + std::string(arg));
    }
    std::optional<std::string_view> value = optionValue(args, i, name);
    if (!value) return usageError(std::string(name) + " needs a value");
    if (!takeValue(name, *value, settings)) {
      // May name --format outright, as takeValue() fails for no other option.
      return usageError("--format is text or uls, not " + std::string(*value));
    }
  }
  // Catches a missing --db as well as an empty value, as in "--db=".
  if (settings.database.path.empty()) {
    return usageError("--db FILE is required");
  }
  return result;
}

std::string_view residentUsage() { return kUsage; }

std::string residentHelp() {
  return std::string(kHelpStart) + std::string(residentServerHelp()) +
         std::string(kHelpEnd);
}

}  // namespace korvan
