/*
 * Sorts a command line into flags, values and operands in one pass from left to right, and looks
 * up single values afterwards. The first fault stops the pass with a text in problem and no
 * operands set, so callers must check problem before they use the rest. Operands stay views of the
 * caller's arguments, whose characters must outlive them.
 */
#include "adapters/adapter_options.h"

#include <algorithm>

namespace korvan {
namespace {

bool isOneOf(std::string_view name,
             const std::vector<std::string_view>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

AdapterOptions readAdapterOptions(
    const std::vector<std::string_view>& arguments,
    const std::vector<std::string_view>& valueOptions,
    const std::vector<std::string_view>& flagOptions) {
  AdapterOptions options;
  std::size_t i = 0;
  for (; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // The "--" itself is dropped; all that follows is operands, even if it begins with "--".
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument.size() < 3 || argument.substr(0, 2) != "--") break;
    std::string_view name = argument.substr(2);
    std::optional<std::string_view> value;
    // Only the first '=' splits: "--a=b=c" is name "a" with value "b=c", and "--a=" has an empty
    // value, which still counts as given.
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
      // A flag written with a value, such as "--cr=1", ends up here too, since its name is not
      // among the value options.
      options.problem = "unknown option --" + Text(name);
      return options;
    } else if (value) {
      options.values[Text(name)] = Text(*value);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so "--idle --cr" makes "--cr" the
      // value. A repeated option keeps its last value.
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
  // An empty --bbs= is returned as it is, while an empty environment value counts as unset.
  if (std::optional<Text> bbs = optionValue(options, "bbs")) return *bbs;
  Text fromEnvironment = process.environmentValue("KORVAN_BBS");
  if (!fromEnvironment.empty()) return fromEnvironment;
  return Text(kDefaultBbsDirectory);
}

}  // namespace korvan
