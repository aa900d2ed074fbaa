// What the program runner does alike on every host: the command line that
// starts a program, and the output limit.
#include "support/program_runner.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korvan::testing {
namespace {

// builtProgram("") serves as the common prefix of the paths of the programs this build made.
bool isBuiltProgram(const std::string& program) {
  return program.starts_with(builtProgram(""));
}

// Splits at white space only and knows no quoting. An empty line gives no words.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// The word in single quotes, for /bin/sh.
std::string shellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // A quote cannot stand inside single quotes, so the string is closed, an escaped quote added
      // and the string opened again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::size_t countOf(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  // The search goes on behind each match, so overlapping ones count once: "aa" is in "aaa" one
  // time.
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

bool pastOutputLimit(std::size_t limit, std::size_t size) {
  // A limit of 0 means no limit; output of exactly the limit still passes.
  return limit > 0 && size > limit;
}

std::string hostText(const std::string& text) {
  std::string written;
  for (char c : text) {
    if (c == '\n') {
      written += hostFacts().textLineEnd;
    } else {
      written += c;
    }
  }
  return written;
}

std::string targetEmulator() { return KORVAN_TARGET_EMULATOR; }

std::vector<std::string> commandLine(
    const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> line;
  // Only programs of this build go through the emulator; a host program such as /bin/sh starts
  // directly.
  if (isBuiltProgram(program)) line = words(targetEmulator());
  line.push_back(program);
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

void linkProgram(const std::string& program, const std::string& link) {
  namespace fs = std::filesystem;
  std::vector<std::string> line = commandLine(program, {});
  // A single word means no emulator, and a symbolic link will do. A link cannot carry the
  // emulator's words, so otherwise a small script starts the program.
  if (line.size() == 1) {
    fs::create_symlink(program, link);
    return;
  }
  std::string script = "#!/bin/sh\nexec";
  for (const std::string& word : line) {
    script += ' ';
    script += shellQuoted(word);
  }
  // "$@" hands on the script's own arguments unchanged, spaces included.
  script += " \"$@\"\n";
  {
    // The block closes the file before it is made executable; Linux refuses to execute a file that
    // is still open for writing.
    std::ofstream file(link, std::ios::binary);
    if (!(file << script)) throw std::runtime_error("cannot write " + link);
  }
  fs::permissions(link, fs::perms::owner_all | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
}

}  // namespace korvan::testing
