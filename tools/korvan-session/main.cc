// korvan-session: one user's session on standard input and output, as a BPQ
// application (or any host that connects a user to a TCP port) sees it,
// started by systemd socket activation with Accept=yes or by inetd.
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "adapters/adapter_options.h"
#include "adapters/answerer.h"
#include "adapters/session.h"
#include "common/number_text.h"
#include "common/version.h"
#include "platform/host_access.h"
#include "platform/platform.h"
#include "platform/stream_connection.h"

namespace korvan {
namespace {

constexpr int kSessionEnded = 0;
constexpr int kSessionTrouble = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "Usage: korvan-session [--bbs DIR] [--idle SECONDS] [--no-call]\n"
    "       korvan-session --help | --version\n";

constexpr std::string_view kHelp = R"(
One user's session on standard input and output. The first line is the
user's call sign (CALL or CALL-SSID), as BPQ sends it (with --no-call the
host sends none, as BPQ's NOCALL, and requests go without one); then each line the
user types (AT [type], TO [type], ?, H, I) is answered with the reply korvan
writes for it, from the BBS directory (--bbs DIR, else KORVAN_BBS, else
/var/lib/korvan/bbs). Other lines get the hint. The session ends on B, BYE, Q
or QUIT, at the end of input, after --idle SECONDS without a line (default
600) or on a line over 1000 bytes. Telnet commands and erase characters are
taken out of the lines.
)";

constexpr std::uint64_t kLongestIdle = 86400;

std::optional<std::chrono::milliseconds> idleLimit(
    const AdapterOptions& options) {
  std::optional<Text> text = optionValue(options, "idle");
  if (!text) return SessionSettings().idle;
  std::optional<std::uint64_t> seconds =
      wholeNumberFromText(*text, 5, 1, kLongestIdle);
  if (!seconds) return std::nullopt;
  return std::chrono::seconds(*seconds);
}

int run(const std::vector<std::string_view>& arguments) {
  AdapterOptions options =
      readAdapterOptions(arguments, {"bbs", "idle"}, {"no-call"});
  SessionSettings settings;
  std::optional<std::chrono::milliseconds> idle = idleLimit(options);
  if (options.problem.empty() && !idle) {
    options.problem = "--idle takes whole seconds from 1 to 86400";
  }
  if (options.problem.empty() && !options.operands.empty()) {
    options.problem = "no operands are taken";
  }
  if (!options.problem.empty()) {
    std::cerr << "korvan-session: " << options.problem << "\n" << kUsage;
    return kUsageError;
  }
  if (options.help) {
    std::cout << kUsage << kHelp;
    return kSessionEnded;
  }
  if (options.version) {
    std::cout << "korvan-session " KORVAN_VERSION "\n";
    return kSessionEnded;
  }
  settings.idle = *idle;
  settings.callSignLine = !options.flags.contains("no-call");
  HostPlatform host;
  std::unique_ptr<StreamConnection> connection = standardStreamConnection();
  std::unique_ptr<HostAccess> machine = machineHostAccess();
  HostAccess& adapterHost = *machine;
  Text problem = adapterHost.enterDirectory(
      bbsDirectoryOf(options, *host.platform().process));
  if (!problem.empty()) {
    std::cerr << "korvan-session: " << problem << "\n";
    return kSessionTrouble;
  }
  KorvanAnswerer answerer(host.platform(), adapterHost.processNumber());
  SessionEnd end = runSession(*connection, answerer, settings, std::cerr);
  return end == SessionEnd::kNoCallSign ? kSessionTrouble : kSessionEnded;
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  return korvan::run(std::vector<std::string_view>(argv + 1, argv + argc));
}
