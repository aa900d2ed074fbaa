// The adapters' programs as their command lines show them, one table each:
// the options they take, their operands and their help, from which the
// option reading, the usage lines and --help are made. The words users type
// come into the help from request_words.
#ifndef KORVAN_ADAPTERS_ADAPTER_PROGRAM_H_
#define KORVAN_ADAPTERS_ADAPTER_PROGRAM_H_

#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "adapters/adapter_options.h"
#include "adapters/pg_program.h"
#include "adapters/session.h"
#include "common/text.h"

namespace korvan {

struct AdapterOption {
  std::string_view name;   // without "--"
  std::string_view value;  // what its value is called; empty for a flag
};

struct AdapterProgram {
  std::string_view name;  // "korvan-session"
  std::vector<AdapterOption> options;
  std::string_view operands;  // "SERVER-FILE"; empty when none are taken
  std::vector<Text> help;     // paragraphs, wrapped when printed
  int usageExit;              // the exit code after a usage fault
};

const AdapterProgram& mailProgram();
const AdapterProgram& pgProgram();
const AdapterProgram& sessionProgram();

// The command line read with the program's options.
AdapterOptions readProgramOptions(
    const AdapterProgram& program,
    const std::vector<std::string_view>& arguments);

// The arguments with those of the program's options file before them
// (optionsFileBeside the running program). A file that is not there, or
// cannot be read, adds none; one with a line that is no option is told on
// errors and adds none.
std::vector<Text> withOptionsFile(
    const AdapterProgram& program,
    const std::vector<std::string_view>& arguments, HostAccess& host,
    std::ostream& errors);

// korvan-session's settings from its options (--idle, --no-call); a value
// it cannot take becomes options.problem.
SessionSettings sessionSettingsOf(AdapterOptions& options);

// korvan-pg's output from its options (--cr, --double-ff).
PgOutput pgOutputOf(const AdapterOptions& options);

// "Usage: korvan-pg [--bbs DIR] CALL-SSID ..." and the --help | --version
// line, within 80 columns.
Text usageOf(const AdapterProgram& program);
// The usage, then the help's paragraphs, within 80 columns.
Text helpOf(const AdapterProgram& program);

// Answers --help, --version and a usage fault (options.problem) on out and
// errors; the exit code then, nothing when the program is to run.
std::optional<int> commandLineDone(const AdapterProgram& program,
                                   const AdapterOptions& options,
                                   std::ostream& out, std::ostream& errors);

// Runs work; a failure to get memory, or any other exception, is told on
// errors in plain words and ends with troubleExit, never with an abort.
int runGuarded(std::string_view programName, int troubleExit,
               const std::function<int()>& work, std::ostream& errors);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_ADAPTER_PROGRAM_H_
