// korvan: answers one request of the host BBS. The request line is the
// command-line tail, the arguments joined by single blanks; a host that must
// keep exact blanks passes the whole tail as one argument.
//
// Four command lines are the sysop's own, recognised only as the whole
// command line (no host sends them): --check [--as USER] [CALL], --init
// DIR [--host HOST], --help and --version. Every other command line is a
// request line; on Windows, where every host gives one, no arguments at all
// show the usage.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "check/bbs_init.h"
#include "check/self_check.h"
#include "common/version.h"
#include "driver/run_cycle.h"
#include "platform/host_inspection.h"
#include "platform/host_words.h"
#include "platform/platform.h"

namespace {

// The sysop's command lines write through C's streams, not iostreams: a
// program that links iostreams builds their locale before main on every
// run, and korvan runs once for every request.
void say(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

constexpr std::string_view kUsageLines =
    "usage: korvan REQUEST-LINE    answer one request, as the host BBS does\n"
    "       korvan --check [--as USER] [CALL]\n"
    "                              check the BBS directory (the current\n"
    "                              directory) and say what a run would find;\n"
    "                              as root with --as, with the rights of USER\n"
    "                              (the user the host runs korvan as); with\n"
    "                              CALL, ask the callbook for its name\n"
    "       korvan --init DIR [--host HOST]\n"
    "                              make DIR (or an empty one) a BBS directory\n"
    "                              that works: KORVAN.CFG, KORVAN.REP, "
    "WP.DAT;\n"
    "                              with HOST (fbb, bpq, bpq32 or jnos) the\n"
    "                              help KORVAN.REP tells that host's users\n"
    "       korvan --help          this text\n"
    "       korvan --version       the version\n"
    "\n"
    "A request line is \"@REPLY <CALL> *WORD ARGUMENT\", for example\n";

// The usage, with the example quoted as this host's command interpreter
// takes it.
std::string usage() {
  char quote = korvan::hostWords().commandQuote;
  return std::string(kUsageLines) + "  korvan " + quote + "@U7 <Q1ABC> *AT U" +
         quote +
         "\n"
         "The reply goes to REPLY.OUT in the current directory; see "
         "korvan(8).\n";
}

int checkHere(const std::optional<std::string>& user,
              const std::optional<std::string>& callSign) {
  if (user) {
    std::string problem = korvan::becomeUser(*user);
    if (!problem.empty()) {
      say(stderr, "korvan --check: " + problem + "\n");
      return 1;
    }
  }
  korvan::HostPlatform host;
  korvan::CheckReport report =
      korvan::checkBbsDirectory(host.platform(), callSign);
  for (const korvan::CheckLine& line : report.lines) {
    say(stdout, korvan::formatCheckLine(line) + '\n');
  }
  return report.runWouldWork() ? 0 : 1;
}

int initHere(const std::string& directory,
             const std::optional<std::string>& hostName) {
  korvan::InitHost bbsHost = korvan::anyInitHost();
  if (hostName) {
    std::optional<korvan::InitHost> named = korvan::initHostNamed(*hostName);
    if (!named) {
      say(stderr, "korvan --init: --host takes " + korvan::initHostNames() +
                      ", not " + *hostName + "\n");
      return 1;
    }
    bbsHost = *named;
  }
  korvan::HostPlatform host;
  korvan::InitOutcome outcome =
      korvan::initBbsDirectory(host.platform(), directory, bbsHost);
  say(outcome.made ? stdout : stderr, outcome.said);
  return outcome.made ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--help") {
    say(stdout, usage());
    return 0;
  }
  if (argc == 1 && korvan::hostWords().bareCommandLineShowsUsage) {
    say(stderr, "korvan: no request line given\n" + usage());
    return 2;
  }
  if (argc == 2 && first == "--version") {
    say(stdout, "korvan " KORVAN_VERSION "\n");
    return 0;
  }
  if (argc >= 2 && argc <= 5 && first == "--check") {
    std::optional<std::string> user, callSign;
    int next = 2;
    if (argc >= 4 && std::string_view(argv[2]) == "--as") {
      user = argv[3];
      next = 4;
    }
    if (next + 1 == argc) callSign = argv[next];
    if (next + 1 >= argc) return checkHere(user, callSign);
  }

  if (argc == 3 && first == "--init") return initHere(argv[2], std::nullopt);
  if (argc == 5 && first == "--init" && std::string_view(argv[3]) == "--host") {
    return initHere(argv[2], argv[4]);
  }
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  korvan::HostPlatform host;
  korvan::runKorvan(host.platform(), tail);
  return 0;
}
