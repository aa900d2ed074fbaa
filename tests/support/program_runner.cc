// What the program runner does alike on every host: the command line that
// starts a program.
#include "support/program_runner.h"

#include <sstream>

namespace korvan::testing {
namespace {

bool isBuiltProgram(const std::string& program) {
  return program.starts_with(builtProgram(""));
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

}  // namespace

std::string targetEmulator() { return KORVAN_TARGET_EMULATOR; }

std::vector<std::string> commandLine(
    const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> line;
  if (isBuiltProgram(program)) line = words(targetEmulator());
  line.push_back(program);
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

}  // namespace korvan::testing
