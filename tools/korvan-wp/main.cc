// korvan-wp: the white-pages file tool. make turns the text form into a
// binary file, dump prints a file in the text form, gen writes a synthetic
// file, import turns a host's own white pages into one. The commands live
// in the wptool library; this is their arguments.
#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/number_text.h"
#include "common/version.h"
#include "importers/civil_date.h"
#include "wptool/record_text_form.h"
#include "wptool/import_command.h"
#include "wptool/record_commands.h"
#include "wptool/tool_output.h"

namespace korvan {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: korvan-wp make [-o FILE] [TEXT]   binary file from the text form
       korvan-wp dump FILE               print every record in the text form
       korvan-wp gen --records N [--seed S] [--keys K] [-o FILE]
                                         a synthetic file of N records
       korvan-wp import --from fbb|bpq|bulletin|jnos [--layout 194|202]
                 [--as-of YYYY-MM-DD] [--days N] [-o FILE] SOURCE...
                                         white pages from a host's own files
       korvan-wp --help | --version
)";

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

make, gen and import write to -o FILE through a temporary file beside it,
renamed onto FILE when complete, so that a failed run leaves FILE as it was;
without -o to standard output, which must not be a terminal.

)";

// A command's arguments: its options with their values, then its operands.
struct Arguments {
  std::map<std::string_view, std::string_view> options;
  std::vector<std::string_view> operands;
  std::optional<std::string> problem;

  std::optional<std::string> text(std::string_view name) const {
    auto found = options.find(name);
    if (found == options.end()) return std::nullopt;
    return std::string(found->second);
  }
};

// An option of a command, and what its value is called in a message.
struct OptionName {
  std::string_view name;
  std::string_view value;
};

constexpr OptionName kOutputOption = {"-o", "a file name"};

// Every option takes a value; "--" ends the options.
Arguments splitArguments(const std::vector<std::string_view>& args,
                         std::initializer_list<OptionName> known) {
  Arguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    auto option =
        std::find_if(known.begin(), known.end(),
                     [&](const OptionName& o) { return o.name == arg; });
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (option == known.end()) {
      parsed.problem = "unknown option " + std::string(arg);
    } else if (i + 1 == args.size()) {
      parsed.problem =
          std::string(arg) + " needs " + std::string(option->value);
    } else if (!parsed.options.emplace(arg, args[++i]).second) {
      parsed.problem = std::string(arg) + " given twice";
    }
    if (parsed.problem) break;
  }
  return parsed;
}

struct NumberOption {
  std::string_view name;
  std::uint64_t lowest;
  std::uint64_t highest;
};

// The option's number; false after a problem is reported.
bool numberOption(const Arguments& arguments, const NumberOption& option,
                  std::string_view command, std::optional<std::uint64_t>& value,
                  int& code) {
  auto found = arguments.options.find(option.name);
  if (found == arguments.options.end()) return true;
  value = wholeNumberFromText(found->second, 19, option.lowest, option.highest);
  if (value) return true;
  code =
      fail(std::cerr,
           std::string(command) + ": " + std::string(option.name) +
               " takes a whole number from " + std::to_string(option.lowest) +
               " to " + std::to_string(option.highest),
           kUsageError);
  return false;
}

int usageProblem(std::string_view command, const std::string& problem) {
  return fail(std::cerr, std::string(command) + ": " + problem, kUsageError);
}

int make(const std::vector<std::string_view>& args) {
  Arguments arguments = splitArguments(args, {kOutputOption});
  if (arguments.problem) return usageProblem("make", *arguments.problem);
  if (arguments.operands.size() > 1) {
    return fail(std::cerr, "make takes at most one TEXT", kUsageError);
  }
  MakeRequest request;
  request.output = arguments.text("-o");
  if (!arguments.operands.empty()) request.text = arguments.operands[0];
  return makeCommand(request, std::cerr);
}

int dump(const std::vector<std::string_view>& args) {
  if (args.size() != 1) {
    return fail(std::cerr, "dump takes one FILE", kUsageError);
  }
  return dumpCommand(std::string(args[0]), std::cerr);
}

int gen(const std::vector<std::string_view>& args) {
  Arguments arguments = splitArguments(args, {{"--records", "a number"},
                                              {"--seed", "a number"},
                                              {"--keys", "a number"},
                                              kOutputOption});
  if (arguments.problem) return usageProblem("gen", *arguments.problem);
  if (!arguments.operands.empty()) {
    return usageProblem("gen",
                        "unexpected " + std::string(arguments.operands[0]));
  }
  std::optional<std::uint64_t> records, seed, keys;
  int code = kSuccess;
  if (!numberOption(arguments, {"--records", 0, 1ull << 32}, "gen", records,
                    code) ||
      !numberOption(arguments, {"--seed", 0, ~0ull >> 1}, "gen", seed, code) ||
      !numberOption(arguments, {"--keys", 1, GeneratorSettings::kMostKeys},
                    "gen", keys, code)) {
    return code;
  }
  if (!records) return usageProblem("gen", "--records N is needed");
  GenRequest request;
  request.settings.records = *records;
  if (seed) request.settings.seed = *seed;
  if (keys) request.settings.keys = static_cast<std::uint32_t>(*keys);
  request.output = arguments.text("-o");
  return genCommand(request, std::cerr);
}

int import(const std::vector<std::string_view>& args) {
  Arguments arguments = splitArguments(args, {{"--from", "a host"},
                                              {"--layout", "194 or 202"},
                                              {"--as-of", "a date"},
                                              {"--days", "a number"},
                                              kOutputOption});
  if (arguments.problem) return usageProblem("import", *arguments.problem);
  ImportRequest request;
  std::optional<std::string> from = arguments.text("--from");
  std::optional<ImportSource> source =
      from ? importSourceNamed(*from) : std::nullopt;
  if (!source) {
    return usageProblem("import",
                        "--from fbb, bpq, bulletin or jnos is needed");
  }
  request.source = *source;
  if (std::optional<std::string> layout = arguments.text("--layout")) {
    if (*layout != "194" && *layout != "202") {
      return usageProblem("import", "--layout takes 194 or 202");
    }
    if (request.source != ImportSource::kFbb) {
      return usageProblem("import", "--layout is for --from fbb only");
    }
    request.layout = *layout == "194" ? 194 : 202;
  }
  request.mapping.asOfDay = today();
  if (std::optional<std::string> asOf = arguments.text("--as-of")) {
    std::optional<std::int64_t> day = dayFromIsoDate(*asOf);
    if (!day) return usageProblem("import", "--as-of takes a date YYYY-MM-DD");
    request.mapping.asOfDay = *day;
  }
  std::optional<std::uint64_t> days;
  int code = kSuccess;
  if (!numberOption(arguments, {"--days", 0, 1000000}, "import", days, code)) {
    return code;
  }
  if (days) request.mapping.days = static_cast<std::int64_t>(*days);
  if (arguments.operands.empty()) {
    return usageProblem("import", "name at least one SOURCE file");
  }
  request.files.assign(arguments.operands.begin(), arguments.operands.end());
  request.output = arguments.text("-o");
  return importCommand(request, std::cerr);
}

int printed(std::ostream& out) { return out.flush() ? kSuccess : kFailure; }

int run(const std::vector<std::string_view>& args) {
  if (args.empty()) {
    std::cerr << kUsage;
    return kUsageError;
  }
  std::string_view command = args[0];
  std::vector<std::string_view> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") {
    std::cout << kUsage << kCommandHelp << importHelp() << "\n"
              << recordTextDescription();
    return printed(std::cout);
  }
  if (command == "--version") {
    std::cout << "korvan-wp " KORVAN_VERSION "\n";
    return printed(std::cout);
  }
  if (command == "make") return make(rest);
  if (command == "dump") return dump(rest);
  if (command == "gen") return gen(rest);
  if (command == "import") return import(rest);
  std::cerr << "korvan-wp: unknown command " << command << "\n" << kUsage;
  return kUsageError;
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return korvan::run(args);
}
