/*
 * Turns the command line into a WpArguments value. parseWpArguments picks a function by the first
 * word; that function checks the remaining words, in every command but dump through
 * splitArguments, and fills in the request of its own command. The helpers hand a fault back as an
 * optional message, where an empty optional means all is well, and it ends in a result whose
 * action is kUsageError. Nothing is opened or printed here. The split arguments are views into the
 * caller's strings, which must stay alive while parsing runs.
 */
#include "wptool/wp_arguments.h"

#include <algorithm>
#include <map>
#include <optional>

#include "common/number_text.h"
#include "importers/civil_date.h"
#include "wptool/record_text_form.h"

namespace korvan {
namespace {

using Action = WpArguments::Action;

// The raw string starts with a line feed and ends with an empty line, which sets it off from the
// usage lines before it and the import help after it in wpHelp. Limits and defaults are typed out
// here, so a change to a range in gen needs a change here too.
constexpr std::string_view kCommandHelp = R"(
make reads TEXT, or standard input when TEXT is not given, and writes the
binary file. Nothing is written unless every line is well-formed; a
malformed line is reported with its line number, its bytes as the text form
writes them.

dump prints FILE record by record, record 1 first, after a comment line
that gives the file's length. A file whose length is not a whole number of
records and whose records do not look like records is dumped after a
warning.

gen writes N records of 272 bytes, the same bytes for the same S (default
1). AT and TO addresses are drawn at random from K distinct addresses of
each kind (1 to 1000000, default 300); seven records in eight are current
(status 0 to 33), the others have status 34 to 255; the types are U, B, P, u
and 1. One record in 32 has no TO address, one in 32 no AT address.

find prints, for each CALL, one line for each record of FILE whose TO
address is CALL (letters in either case): its number, TO and AT addresses,
type and status, and whether a listing counts it: current, not current
(status 34 and above), or never listed (record 1, the host's own, and any
record a listing does not read). A CALL in no record gets a line saying so,
and the exit status is then 1.

make, gen and import write to -o FILE through a temporary file beside it,
renamed onto FILE when complete, so that a failed run leaves FILE as it was;
without -o to standard output, which must not be a terminal.

)";

// An option of a command and what its value is called in a message; a flag
// takes no value.
struct OptionName {
  std::string_view name;
  std::string_view value;
  // A flag is stored with an empty value and leaves the next argument alone.
  bool flag = false;
};

constexpr OptionName kOutputOption = {"-o", "a file name"};

// A command's arguments: its options with their values, then its operands.
struct Arguments {
  // Keyed by the name with its dashes, as in "-o".
  std::map<std::string_view, std::string_view> options;
  std::vector<std::string_view> operands;
  // The first fault met. Splitting stops there, so options and operands may be incomplete and
  // callers test this before using them.
  std::optional<std::string> problem;

  // Nothing when the option is absent, but an empty string when it was given an empty value. The
  // copy no longer depends on the caller's arguments.
  std::optional<std::string> text(std::string_view name) const {
    auto found = options.find(name);
    if (found == options.end()) return std::nullopt;
    return std::string(found->second);
  }
  bool has(std::string_view name) const { return options.count(name) > 0; }
};

// Every option but a flag takes a value; "--" ends the options.
Arguments splitArguments(const std::vector<std::string_view>& args,
                         std::initializer_list<OptionName> known) {
  Arguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size() && !parsed.problem; ++i) {
    std::string_view arg = args[i];
    // Names must match in full: "--seed=5" is not "--seed" and ends up as an unknown option.
    auto option =
        std::find_if(known.begin(), known.end(),
                     [&](const OptionName& o) { return o.name == arg; });
    // The size test comes before arg[0] because an argument may be empty. It also makes a lone "-"
    // an operand. An operand does not end the options, so "TEXT -o FILE" and "-o FILE TEXT" give
    // the same result.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (option == known.end()) {
      parsed.problem = "unknown option " + std::string(arg);
    } else if (!option->flag && i + 1 == args.size()) {
      // Caught here because the next branch reads args[i + 1], which an option in last place does
      // not have.
      parsed.problem =
          std::string(arg) + " needs " + std::string(option->value);
    } else if (!parsed.options.emplace(arg, option->flag ? "" : args[++i])
                    .second) {
      // emplace refuses a name that is already there, which is how a repeat is noticed. By then
      // ++i has taken the following argument as the value whatever it looks like: "-o --seed"
      // names a file "--seed".
      parsed.problem = std::string(arg) + " given twice";
    }
  }
  return parsed;
}

// action is left at its default, kUsageError, which is what marks the result as an error.
WpArguments usageError(Text problem, bool showUsage = false) {
  WpArguments result;
  result.problem = std::move(problem);
  result.showUsage = showUsage;
  return result;
}

WpArguments commandError(std::string_view command, const Text& problem) {
  return usageError(Text(command) + ": " + problem);
}

// The whole answer for help and version; the other commands go on to fill in their request.
WpArguments only(Action action) {
  WpArguments result;
  result.action = action;
  return result;
}

struct NumberOption {
  std::string_view name;
  std::uint64_t lowest;
  std::uint64_t highest;
};

// The option's number, when it is given; the problem when it is no number
// in range.
std::optional<Text> numberOption(const Arguments& arguments,
                                 const NumberOption& option,
                                 std::optional<std::uint64_t>& value) {
  // value stays empty both for an absent option and for a bad one; the returned message tells the
  // two apart.
  auto found = arguments.options.find(option.name);
  if (found == arguments.options.end()) return std::nullopt;
  value = wholeNumberFromText(found->second, 19, option.lowest, option.highest);
  if (value) return std::nullopt;
  return Text(option.name) + " takes a whole number from " +
         std::to_string(option.lowest) + " to " +
         std::to_string(option.highest);
}

WpArguments make(const std::vector<std::string_view>& args) {
  Arguments arguments = splitArguments(args, {kOutputOption});
  if (arguments.problem) return commandError("make", *arguments.problem);
  if (arguments.operands.size() > 1) {
    return usageError("make takes at most one TEXT");
  }
  WpArguments result = only(Action::kMake);
  result.make.output = arguments.text("-o");
  if (!arguments.operands.empty()) result.make.text = arguments.operands[0];
  return result;
}

WpArguments dump(const std::vector<std::string_view>& args) {
  // dump has no options and does not split its arguments, so "dump -x" names a file "-x", while
  // "dump -- x" is refused as two arguments.
  if (args.size() != 1) return usageError("dump takes one FILE");
  WpArguments result = only(Action::kDump);
  result.dumpFile = args[0];
  return result;
}

WpArguments gen(const std::vector<std::string_view>& args) {
  Arguments arguments = splitArguments(args, {{"--records", "a number"},
                                              {"--seed", "a number"},
                                              {"--keys", "a number"},
                                              kOutputOption});
  if (arguments.problem) return commandError("gen", *arguments.problem);
  if (!arguments.operands.empty()) {
    return commandError("gen",
                        "unexpected " + std::string(arguments.operands[0]));
  }
  std::optional<std::uint64_t> records, seed, keys;
  // The braced list is evaluated in full, left to right, before the loop starts, so all three
  // variables are set by then. With several bad numbers the message is about records first, then
  // seed, then keys, whatever their order on the command line.
  for (std::optional<Text> problem :
       {numberOption(arguments, {"--records", 0, 1ull << 32}, records),
        numberOption(arguments, {"--seed", 0, ~0ull >> 1}, seed),
        numberOption(arguments, {"--keys", 1, GeneratorSettings::kMostKeys},
                     keys)}) {
    if (problem) return commandError("gen", *problem);
  }
  // Tested after the ranges, so "--records x" gets the range message and not this one. The test is
  // for presence: "--records 0" passes and asks for an empty file.
  if (!records) return commandError("gen", "--records N is needed");
  WpArguments result = only(Action::kGen);
  result.gen.settings.records = *records;
  // An absent seed or keys leaves the default of the settings in place.
  if (seed) result.gen.settings.seed = *seed;
  if (keys) result.gen.settings.keys = static_cast<std::uint32_t>(*keys);
  result.gen.output = arguments.text("-o");
  return result;
}

// The source --from names, or what is wrong with it.
std::optional<Text> sourceOption(const Arguments& arguments,
                                 ImportSource& source) {
  Text names = importSourceNames(", ", " or ");
  std::optional<std::string> from = arguments.text("--from");
  if (!from) return "--from " + names + " is needed";
  if (std::optional<ImportSource> named = importSourceNamed(*from)) {
    source = *named;
    return std::nullopt;
  }
  Text problem =
      "unknown source --from " + escapedForDisplay(*from) + ": give " + names;
  // The hint is added only when it would help: the name must change when lowered, and the lowered
  // name must be a source. "FBB" gets it; a misspelt name in capitals does not.
  Text lower = lowerCase(*from);
  if (lower != *from && importSourceNamed(lower)) {
    problem += ", in lower case";
  }
  return problem;
}

// The cross-option rules of import, and the options that take values of
// their own kind.
std::optional<Text> importOptions(const Arguments& arguments,
                                  ImportRequest& request) {
  // This has to come first, since the --layout rule below compares request.source.
  if (std::optional<Text> problem = sourceOption(arguments, request.source)) {
    return problem;
  }
  if (std::optional<std::string> layout = arguments.text("--layout")) {
    if (*layout != "194" && *layout != "202") {
      return Text("--layout takes 194 or 202");
    }
    if (request.source != ImportSource::kFbb) {
      return Text("--layout is for --from fbb only");
    }
    // Only the two accepted texts reach this point, so anything other than "194" is "202".
    request.layout = *layout == "194" ? 194 : 202;
  }
  if (std::optional<std::string> asOf = arguments.text("--as-of")) {
    std::optional<std::int64_t> day = dayFromIsoDate(*asOf);
    if (!day) return Text("--as-of takes a date YYYY-MM-DD");
    // Replaces the day that import put there before the call.
    request.mapping.asOfDay = *day;
  }
  std::optional<std::uint64_t> days;
  if (std::optional<Text> problem =
          numberOption(arguments, {"--days", 0, 1000000}, days)) {
    return problem;
  }
  // At most 1000000 after the range check, so the signed type holds it. Zero is a value like any
  // other here; without --days the mapping keeps its default.
  if (days) request.mapping.days = static_cast<std::int64_t>(*days);
  request.output = arguments.text("-o");
  request.dryRun = arguments.has("--dry-run");
  request.allowEmpty = arguments.has("--allow-empty");
  // Looks at request.output, so it must stay below the line that sets it.
  if (request.dryRun && !request.output) {
    return Text("--dry-run needs -o FILE, the file it compares with");
  }
  // Checked last, so a faulty option is reported before a missing file.
  if (arguments.operands.empty()) return Text("name at least one SOURCE file");
  return std::nullopt;
}

WpArguments import(const std::vector<std::string_view>& args,
                   std::int64_t today) {
  Arguments arguments = splitArguments(args, {{"--from", "a host"},
                                              {"--layout", "194 or 202"},
                                              {"--as-of", "a date"},
                                              {"--days", "a number"},
                                              {"--dry-run", "", true},
                                              {"--allow-empty", "", true},
                                              kOutputOption});
  if (arguments.problem) return commandError("import", *arguments.problem);
  WpArguments result = only(Action::kImport);
  // Set before importOptions runs, so that --as-of can override it. If that call finds a problem,
  // the partly filled result is dropped and commandError builds a new one.
  result.import.mapping.asOfDay = today;
  if (std::optional<Text> problem = importOptions(arguments, result.import)) {
    return commandError("import", *problem);
  }
  result.import.files.assign(arguments.operands.begin(),
                             arguments.operands.end());
  return result;
}

WpArguments find(const std::vector<std::string_view>& args) {
  // With no known options, an argument such as "-x" is an error unless "--" comes before it: "find
  // -- -x Q1ABC" gives the file "-x" and the call "Q1ABC".
  Arguments arguments = splitArguments(args, {});
  if (arguments.problem) return commandError("find", *arguments.problem);
  if (arguments.operands.size() < 2) {
    return usageError("find takes a FILE and at least one CALL");
  }
  WpArguments result = only(Action::kFind);
  result.find.file = arguments.operands[0];
  // The calls keep their order, and repeats are kept.
  result.find.calls.assign(arguments.operands.begin() + 1,
                           arguments.operands.end());
  return result;
}

}  // namespace

WpArguments parseWpArguments(const std::vector<std::string_view>& args,
                             std::int64_t today) {
  // Must come before args[0] and args.begin() + 1, which need at least one argument. The message
  // is empty because the usage lines say enough.
  if (args.empty()) return usageError("", true);
  std::string_view command = args[0];
  std::vector<std::string_view> rest(args.begin() + 1, args.end());
  // Recognised only as the first word, and whatever follows is ignored. "make --help" goes to
  // make, which reports an unknown option.
  if (command == "--help" || command == "-h") return only(Action::kHelp);
  if (command == "--version") return only(Action::kVersion);
  if (command == "make") return make(rest);
  if (command == "dump") return dump(rest);
  if (command == "gen") return gen(rest);
  if (command == "import") return import(rest, today);
  if (command == "find") return find(rest);
  return usageError("unknown command " + escapedForDisplay(command), true);
}

// The import sources are asked for at run time, so they follow importSourceNames. The options are
// typed by hand and must be kept in step with the lists passed to splitArguments.
Text wpUsage() {
  return "Usage: korvan-wp make [-o FILE] [TEXT]   binary file from the text "
         "form\n"
         "       korvan-wp dump FILE               print every record in the "
         "text form\n"
         "       korvan-wp gen --records N [--seed S] [--keys K] [-o FILE]\n"
         "                                         a synthetic file of N "
         "records\n"
         "       korvan-wp import --from " +
         importSourceNames("|", "|") +
         " [--layout 194|202]\n"
         "                 [--as-of YYYY-MM-DD] [--days N] [--allow-empty]\n"
         "                 [--dry-run] [-o FILE] SOURCE...\n"
         "                                         white pages from a host's "
         "own files\n"
         "       korvan-wp find FILE CALL...       the records that hold a "
         "call\n"
         "       korvan-wp --help | --version\n";
}

Text wpHelp() {
  return wpUsage() + Text(kCommandHelp) + importHelp() + "\n" +
         Text(recordTextDescription());
}

}  // namespace korvan
