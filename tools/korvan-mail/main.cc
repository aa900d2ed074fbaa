// korvan-mail: an FBB server. FBB runs it as
//   cd <sdir> ; ./korvan-mail <data>/l_servNN.in
// for every private message to KORVAN; the reply is queued in FBB's import
// file, whose path comes from --mail-in or from fbb.conf (FBBCONF).
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "adapters/adapter_program.h"
#include "adapters/answerer.h"
#include "adapters/mail_drop.h"
#include "adapters/mail_server.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/tool_services/host_access.h"

namespace korvan {
namespace {

// How long FBB's lock on its import file is waited for.
constexpr std::chrono::seconds kLockWait(20);

int run(const std::vector<std::string_view>& arguments) {
  const AdapterProgram& program = mailProgram();
  AdapterOptions options = readProgramOptions(program, arguments);
  if (options.problem.empty() && !options.help && !options.version &&
      options.operands.size() != 1) {
    options.problem = "expected one server file";
  }
  if (std::optional<int> done =
          commandLineDone(program, options, std::cout, std::cerr)) {
    return *done;
  }
  HostPlatform host;
  std::unique_ptr<HostAccess> machine = machineHostAccess();
  Process& process = *host.platform().process;
  std::optional<Text> mailIn =
      importFileOf(options, process, *machine, std::cerr);
  if (!mailIn) return kMailTrouble;
  FbbMailDrop drop(*mailIn, kLockWait, std::cerr);
  KorvanAnswerer answerer(host.platform(), machine->processNumber());
  return answerServerFile(
      machine->absolutePath(options.operands[0]),
      machine->absolutePath(bbsDirectoryOf(options, process)),
      MailServerParts{*machine, answerer, drop, std::cerr});
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return korvan::runGuarded(
      "korvan-mail", korvan::kMailTrouble,
      [&arguments] { return korvan::run(arguments); }, std::cerr);
}
