// korvan-pg: a PG program for FBB and BPQ. The host runs
//   korvan-pg CALL-SSID LEVEL FLAGS RECORD [WORD...]
// in its PG directory and sends standard output to the user.
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "adapters/adapter_program.h"
#include "adapters/answerer.h"
#include "adapters/pg_program.h"
#include "platform/platform.h"
#include "platform/tool_services/host_access.h"

namespace korvan {
namespace {

int run(const std::vector<std::string_view>& commandLine) {
  // What it writes goes to the user through the host, byte for byte.
  keepStandardOutputBytes();
  const AdapterProgram& program = pgProgram();
  std::unique_ptr<HostAccess> machine = machineHostAccess();
  std::vector<Text> all =
      withOptionsFile(program, commandLine, *machine, std::cerr);
  std::vector<std::string_view> arguments(all.begin(), all.end());
  AdapterOptions options = readProgramOptions(program, arguments);
  if (!options.problem.empty()) {
    return refusePgArguments(options.problem, std::cout, std::cerr);
  }
  if (std::optional<int> done =
          commandLineDone(program, options, std::cout, std::cerr)) {
    return *done;
  }
  StatusOr<PgCall> reading = readPgCall(options.operands);
  if (!reading.isOk()) {
    return refusePgArguments(reading.status().words(), std::cout, std::cerr);
  }
  HostPlatform host;
  std::unique_ptr<Answerer> answerer =
      answererIn(bbsDirectoryOf(options, *host.platform().process), *machine,
                 host.platform());
  return answerPgCall(reading.value(), *answerer, std::cout, std::cerr,
                      pgOutputOf(options));
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return korvan::runGuarded(
      "korvan-pg", korvan::kPgDone,
      [&arguments] { return korvan::run(arguments); }, std::cerr);
}
