// korvan-session: one user's session on standard input and output, as a BPQ
// application (or any host that connects a user to a TCP port) sees it,
// started by systemd socket activation with Accept=yes or by inetd; with
// --listen, the sessions of every connection to a TCP port it listens on.
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "adapters/adapter_program.h"
#include "adapters/answerer.h"
#include "adapters/log_copy.h"
#include "adapters/session.h"
#include "adapters/session_listener.h"
#include "platform/platform.h"
#include "platform/tool_services/host_access.h"
#include "platform/tool_services/stream_connection.h"

namespace korvan {
namespace {

constexpr int kSessionEnded = 0;
constexpr int kSessionTrouble = 1;

int run(const std::vector<std::string_view>& arguments) {
  const AdapterProgram& program = sessionProgram();
  AdapterOptions options = readProgramOptions(program, arguments);
  SessionSettings settings = sessionSettingsOf(options);
  std::optional<ListeningOptions> listening = listeningOf(options, settings);
  if (std::optional<int> done =
          commandLineDone(program, options, std::cout, std::cerr)) {
    return *done;
  }
  std::unique_ptr<LogCopy> log;
  if (std::optional<Text> file = optionValue(options, "log")) {
    StatusOr<std::unique_ptr<LogCopy>> opened = LogCopy::open(*file, std::cerr);
    // The users are served all the same.
    if (opened.isOk()) {
      log = std::move(opened.value());
    } else {
      std::cerr << program.name << ": " << opened.status().words() << "\n";
    }
  }
  std::ostream& errors = log ? log->stream() : std::cerr;
  HostPlatform host;
  std::unique_ptr<HostAccess> machine = machineHostAccess();
  Text bbsDirectory = bbsDirectoryOf(options, *host.platform().process);
  if (listening) {
    StatusOr<AnswererMaker> answerers = korvanAnswerers(bbsDirectory, *machine);
    if (!answerers.isOk()) {
      errors << program.name
             << ": not listening: " << answerers.status().words() << "\n";
      return kSessionTrouble;
    }
    return serveSessions(*listening, settings, answerers.value(), errors);
  }
  // A user who takes longer than the idle limit to take a reply is as idle.
  std::unique_ptr<StreamConnection> connection =
      standardStreamConnection(settings.idle);
  std::unique_ptr<Answerer> answerer =
      answererIn(bbsDirectory, *machine, host.platform());
  SessionEnd end = runSession(*connection, *answerer, settings, errors);
  return end == SessionEnd::kNoCallSign ? kSessionTrouble : kSessionEnded;
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return korvan::runGuarded(
      "korvan-session", korvan::kSessionTrouble,
      [&arguments] { return korvan::run(arguments); }, std::cerr);
}
