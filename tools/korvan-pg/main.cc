// korvan-pg: a PG program for FBB and BPQ. The host runs
//   korvan-pg CALL-SSID LEVEL FLAGS RECORD [WORD...]
// in its PG directory and sends standard output to the user.
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "adapters/adapter_options.h"
#include "adapters/answerer.h"
#include "adapters/pg_program.h"
#include "common/version.h"
#include "platform/host_access.h"
#include "platform/platform.h"

namespace korvan {
namespace {

constexpr std::string_view kUsage =
    "Usage: korvan-pg [--bbs DIR] CALL-SSID LEVEL FLAGS RECORD [WORD...]\n"
    "       korvan-pg --help | --version\n";

constexpr std::string_view kHelp = R"(
A PG program for FBB and BPQ: the host runs it with the user's call sign, the
level of the conversation, its flags and record number, and the user's words
(AT [type], TO [type], ?, H, I; B, BYE, Q or QUIT to leave). It answers from
the BBS directory (--bbs DIR, else KORVAN_BBS, else /var/lib/korvan/bbs) with
the reply korvan writes for the request. Exit code 0: back to the host's
prompt; 1: the user's next line comes to korvan-pg at the next level; 2:
arguments no host gives.
)";

int run(const std::vector<std::string_view>& arguments) {
  AdapterOptions options = readAdapterOptions(arguments, {"bbs"});
  if (!options.problem.empty()) {
    std::cerr << "korvan-pg: " << options.problem << "\n" << kUsage;
    return kPgBadCall;
  }
  if (options.help) {
    std::cout << kUsage << kHelp;
    return kPgDone;
  }
  if (options.version) {
    std::cout << "korvan-pg " KORVAN_VERSION "\n";
    return kPgDone;
  }
  PgCallReading reading = readPgCall(options.operands);
  if (!reading.call) {
    std::cerr << "korvan-pg: " << reading.problem << "\n" << kUsage;
    return kPgBadCall;
  }
  HostPlatform host;
  std::unique_ptr<HostAccess> machine = machineHostAccess();
  HostAccess& adapterHost = *machine;
  Text problem = adapterHost.enterDirectory(
      bbsDirectoryOf(options, *host.platform().process));
  if (!problem.empty()) {
    std::cerr << "korvan-pg: " << problem << "\n";
    return kPgDone;
  }
  KorvanAnswerer answerer(host.platform(), adapterHost.processNumber());
  return answerPgCall(*reading.call, answerer, std::cout, std::cerr);
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  return korvan::run(std::vector<std::string_view>(argv + 1, argv + argc));
}
