/*
 * Runs of the built programs share one directory and environment: options() gathers both afresh
 * for each run, and reply() later reads what a run left on disk.
 */
#include "e2e/bbs_directory.h"

#include "e2e/bbs_files.h"

namespace korvan::testing {

void BbsDirectory::writeConfiguration(const std::string& home,
                                      const std::string& whitePages,
                                      const std::string& workingCopy,
                                      const std::string& note) const {
  writeFile(file("KORVAN.CFG"),
            configuration(home, whitePages, workingCopy, note));
}

ProgramOptions BbsDirectory::options() const {
  ProgramOptions options;
  options.directory = path().string();
  // Read at each call, so an entry a test adds between runs reaches the next one.
  options.environment = environment;
  return options;
}

ProgramResult BbsDirectory::korvan(const std::string& requestLine,
                                   int fileLimit) const {
  ProgramOptions runOptions = options();
  // Set on this run's own options, so the limit does not carry over to later runs.
  runOptions.fileLimit = fileLimit;
  // The braces keep the request line whole: "@EXPECT <Q1ABC> *AT U" is one argument, spaces
  // included.
  return runProgram(builtProgram("korvan"), {requestLine}, runOptions);
}

ProgramResult BbsDirectory::korvanWithArguments(
    const std::vector<std::string>& arguments) const {
  return run("korvan", arguments);
}

ProgramResult BbsDirectory::run(
    const std::string& program,
    const std::vector<std::string>& arguments) const {
  return runProgram(builtProgram(program), arguments, options());
}

std::optional<std::string> BbsDirectory::reply(const std::string& name) const {
  // The file stays in place, so a caller reusing a name must remove it or may read an earlier
  // run's reply.
  return readFileIfThere(file(name));
}

}  // namespace korvan::testing
