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

#include "adapters/adapter_options.h"
#include "adapters/answerer.h"
#include "adapters/fbb_mail.h"
#include "adapters/mail_drop.h"
#include "adapters/mail_server.h"
#include "common/version.h"
#include "platform/host_access.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace korvan {
namespace {

constexpr int kUsageError = 2;
// How long FBB's lock on its import file is waited for.
constexpr std::chrono::seconds kLockWait(20);

constexpr std::string_view kUsage =
    "Usage: korvan-mail [--bbs DIR] [--mail-in FILE] SERVER-FILE\n"
    "       korvan-mail --help | --version\n";

constexpr std::string_view kHelp = R"(
An FBB server: FBB runs it with the file of a private message to KORVAN. The
request is the title (AT [type], TO [type], ?, H or I), or the first body line
that holds one. The reply korvan writes for it, from the BBS directory
(--bbs DIR, else KORVAN_BBS, else /var/lib/korvan/bbs), goes back to the
sender as a message appended to FBB's import file under FBB's lock (the
import file's name with the extension .lck, mail.lck for mail.in):
--mail-in FILE, else the import line of fbb.conf (FBBCONF, else
/etc/ax25/fbb/fbb.conf). The server file is then removed. Exit code 0: the
reply is queued; 1: trouble, told on standard error; 2: usage.
)";

// The import file: --mail-in, else what fbb.conf names.
std::optional<Text> importPath(const AdapterOptions& options, Process& process,
                               HostAccess& host) {
  if (std::optional<Text> path = optionValue(options, "mail-in")) {
    return host.absolutePath(*path);
  }
  Text conf = process.environmentValue("FBBCONF");
  if (conf.empty()) conf = kDefaultFbbConf;
  Text content;
  Text problem = host.readFile(conf, content);
  if (!problem.empty()) {
    std::cerr << "korvan-mail: " << problem
              << " (FBB's configuration; or give --mail-in FILE)\n";
    return std::nullopt;
  }
  return importPathOf(content);
}

int run(const std::vector<std::string_view>& arguments) {
  AdapterOptions options = readAdapterOptions(arguments, {"bbs", "mail-in"});
  if (options.problem.empty() && !options.help && !options.version &&
      options.operands.size() != 1) {
    options.problem = "expected one server file";
  }
  if (!options.problem.empty()) {
    std::cerr << "korvan-mail: " << options.problem << "\n" << kUsage;
    return kUsageError;
  }
  if (options.help) {
    std::cout << kUsage << kHelp;
    return kMailAnswered;
  }
  if (options.version) {
    std::cout << "korvan-mail " KORVAN_VERSION "\n";
    return kMailAnswered;
  }
  HostPlatform host;
  std::unique_ptr<HostAccess> machine = machineHostAccess();
  HostAccess& adapterHost = *machine;
  Process& process = *host.platform().process;
  std::optional<Text> mailIn = importPath(options, process, adapterHost);
  if (!mailIn) return kMailTrouble;
  FbbMailDrop drop(*mailIn, kLockWait);
  KorvanAnswerer answerer(host.platform(), adapterHost.processNumber());
  return answerServerFile(
      adapterHost.absolutePath(options.operands[0]),
      adapterHost.absolutePath(bbsDirectoryOf(options, process)),
      MailServerParts{adapterHost, answerer, drop, std::cerr});
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  return korvan::run(std::vector<std::string_view>(argv + 1, argv + argc));
}
