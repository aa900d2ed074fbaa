// korvan-wp's make, dump and gen: the text form into a binary file, a file
// back into the text form, and synthetic files.
#ifndef KORVAN_WPTOOL_RECORD_COMMANDS_H_
#define KORVAN_WPTOOL_RECORD_COMMANDS_H_

#include <optional>
#include <ostream>
#include <string>

#include "whitepages/record_generator.h"

namespace korvan {

struct MakeRequest {
  std::optional<std::string> text;    // standard input when not given
  std::optional<std::string> output;  // standard output when not given
};
int makeCommand(const MakeRequest& request, std::ostream& errors);

// Prints the file after a line giving its length; warns first when its
// length and bytes cannot be those of a white-pages file.
int dumpCommand(const std::string& file, std::ostream& errors);

struct GenRequest {
  GeneratorSettings settings;
  std::optional<std::string> output;
};
int genCommand(const GenRequest& request, std::ostream& errors);

}  // namespace korvan

#endif  // KORVAN_WPTOOL_RECORD_COMMANDS_H_
