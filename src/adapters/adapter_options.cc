/*
 * Reads options from an argument list and from an options file, and works out the BBS directory
 * from them. readOptionsFile turns the file's text into arguments of the same form as the command
 * line's, so that readAdapterOptions can parse both in one list. Faults are returned in words, in
 * problem or in a Status, and nothing is printed here.
 */
#include "adapters/adapter_options.h"

#include <algorithm>
#include <string>

namespace korvan {
namespace {

bool isOneOf(std::string_view name,
             const std::vector<std::string_view>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Stops at the first fault with problem set; the options read before it stay in the result, but
// operands is then left empty. The operands are views into the caller's arguments, whose text must
// outlive the result.
AdapterOptions readAdapterOptions(
    const std::vector<std::string_view>& arguments,
    const std::vector<std::string_view>& valueOptions,
    const std::vector<std::string_view>& flagOptions) {
  AdapterOptions options;
  std::size_t i = 0;
  for (; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--") {
      // Steps over the "--" itself, so that it does not become an operand.
      ++i;
      break;
    }
    // A word without two dashes, such as "-x" or "-", already counts as the first operand.
    if (argument.size() < 3 || argument.substr(0, 2) != "--") break;
    std::string_view name = argument.substr(2);
    std::optional<std::string_view> value;
    // Only the first "=" divides, so "--bbs=a=b" gives the value "a=b", and "--bbs=" gives a value
    // that is present but empty.
    if (std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (name == "help" && !value) {
      options.help = true;
    } else if (name == "version" && !value) {
      options.version = true;
    } else if (isOneOf(name, flagOptions) && !value) {
      options.flags.insert(Text(name));
    } else if (!isOneOf(name, valueOptions)) {
      options.problem = "unknown option --" + Text(name);
      return options;
    } else if (value) {
      // An option given again replaces the earlier value.
      options.values[Text(name)] = Text(*value);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like: after "--bbs", even "--cr" is the
      // directory.
      options.values[Text(name)] = Text(arguments[++i]);
    } else {
      options.problem = "--" + Text(name) + " needs a value";
      return options;
    }
  }
  options.operands.assign(arguments.begin() + static_cast<long>(i),
                          arguments.end());
  return options;
}

std::optional<Text> optionValue(const AdapterOptions& options,
                                std::string_view name) {
  auto found = options.values.find(Text(name));
  if (found == options.values.end()) return std::nullopt;
  return found->second;
}

Text bbsDirectoryOf(const AdapterOptions& options, Process& process) {
  // Being given is what counts here: an empty --bbs still goes before the environment, while an
  // empty KORVAN_BBS falls through to the default.
  if (std::optional<Text> bbs = optionValue(options, "bbs")) {
    return pathAsGiven(*bbs);
  }
  Text fromEnvironment = pathAsGiven(process.environmentValue("KORVAN_BBS"));
  if (!fromEnvironment.empty()) return fromEnvironment;
  return Text(hostDefaultBbsDirectory());
}

Text bbsDirectorySources() {
  Text sources = "--bbs DIR, else KORVAN_BBS";
  std::string_view fallback = hostDefaultBbsDirectory();
  if (!fallback.empty()) sources.append(", else ").append(fallback);
  return sources;
}

Text optionsFileBeside(std::string_view programPath) {
  std::string_view stem = programPath;
  // The ending is compared in upper case, so .exe and .EXE are both replaced; a name without it
  // just gets .opt added.
  if (stem.size() > 4 && upperCase(stem.substr(stem.size() - 4)) == ".EXE") {
    stem.remove_suffix(4);
  }
  return Text(stem) + ".opt";
}

StatusOr<std::vector<Text>> readOptionsFile(std::string_view text) {
  std::vector<Text> arguments;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find(kLineFeed);
    std::string_view whole = text.substr(0, end);
    // A last line without a line feed is taken whole, which empties text and ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Blank lines and remarks are counted too, so the number told is the line's place in the file.
    ++number;
    if (!whole.empty() && whole.back() == kCarriageReturn)
      whole.remove_suffix(1);
    Text line = trim(whole);
    if (line.empty() || line.front() == '#') continue;
    if (line.substr(0, 2) != "--") {
      return Status::trouble(
          "line " + std::to_string(number) +
          " is no option (--NAME or --NAME VALUE): " + Text(line));
    }
    std::size_t blank = line.find_first_of(" \t");
    arguments.push_back(line.substr(0, blank));
    // The rest of the line stays one argument, blanks and all: "--bbs C:\My BBS" gives "--bbs" and
    // "C:\My BBS", with no quotes needed.
    if (blank != Text::npos) arguments.push_back(trim(line.substr(blank)));
  }
  return arguments;
}

}  // namespace korvan
