/*
 * Sets up a working directory for LinBPQ, runs the program in it and logs telnet users in. The
 * constructor writes the mail, PG and node configuration files; start() launches the binary
 * through /bin/sh and probes the telnet port until the login prompt comes; login() then hands out
 * sessions. telnetPort_ ties these together: bpq32.cfg names it, and both the probe and login()
 * connect to it, so a new port needs the file written again before the next launch. unavailable()
 * should be asked first, as start() takes the binary and the shim from the same directory without
 * checking for them.
 */
#include "support/linbpq_host.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "support/scratch_directory.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kDirectoryVariable = "KORVAN_LINBPQ";
constexpr const char* kBinaryName = "linbpq";
constexpr const char* kShimName = "loopback_bind.so";
// What the telnet port says first (after its negotiation).
constexpr std::string_view kUserPrompt = "user:";
constexpr std::string_view kPasswordPrompt = "password:";
constexpr std::string_view kConnectedText = "Telnet Server\r\n\r\n";
constexpr int kStartAttempts = 3;
constexpr auto kStartWindow = std::chrono::seconds(5);

fs::path linbpqDirectory() { return directoryNamedBy(kDirectoryVariable); }

std::string linesOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Single blanks between the ports and none at the ends: {8001, 8002} gives "8001 8002". The order
// matters, as an application's HOST n counts along this list.
std::string portList(const std::vector<int>& ports) {
  std::string list;
  for (int port : ports) {
    if (!list.empty()) list += ' ';
    list += std::to_string(port);
  }
  return list;
}

// An empty application or role still gets its comma, so the line keeps five fields: kBbsUser has
// BBS as the fourth and an empty fifth.
std::string userLine(const LinbpqLogin& login, std::string_view application,
                     std::string_view role) {
  std::string line = "  USER=";
  return line.append(login.user)
      .append(",")
      .append(login.password)
      .append(",")
      .append(login.callSign)
      .append(",")
      .append(application)
      .append(",")
      .append(role)
      .append("\n");
}

// The mail BBS: without this file LinBPQ writes a default that holds every
// new user's messages, and a WP Update held is never read. Sizes left out
// read as 0, and every message is held as too long.
constexpr std::string_view kMailConfiguration =
    "main : { Streams = 10; BBSApplNum = 1; BBSName = \"Q1BPQ\"; "
    "SYSOPCall = \"Q1ABC\";\n"
    "         DontHoldNewUsers = 1; MaxTXSize = 99999; MaxRXSize = 99999; "
    "};\n";

}  // namespace

// --- LinbpqHost: the tree
// -----------------------------------------------------

std::optional<std::string> LinbpqHost::unavailable() {
  fs::path directory = linbpqDirectory();
  if (directory.empty()) {
    return std::string(kDirectoryVariable) +
           " is not set (a directory with LinBPQ's linbpq and "
           "loopback_bind.so; .ci/linbpq.sh builds them)";
  }
  for (const char* name : {kBinaryName, kShimName}) {
    if (!fileExists(directory / name)) {
      return (directory / name).string() + " is missing";
    }
  }
  if (!targetEmulator().empty()) {
    return "the programs under test run under an emulator, which LinBPQ's "
           "PG programs and applications cannot start";
  }
  return std::nullopt;
}

LinbpqHost::LinbpqHost(fs::path root, LinbpqOptions options)
    : root_(std::move(root)),
      options_(std::move(options)),
      telnetPort_(freeLoopbackPort()) {
  // Checked before the first write, so a refused path leaves nothing on disk. A dot in a parent
  // directory counts too: "/tmp/run.1/tree" throws.
  if (root_.string().find('.') != std::string::npos) {
    throw std::runtime_error("LinBPQ's tree may hold no dot in its path: " +
                             root_.string());
  }
  // Makes root_ as well, since PG lies in it; the writes below need both.
  fs::create_directories(pgDirectory());
  writeFile(root_ / "linmail.cfg", kMailConfiguration);
  writeFile(pgDirectory() / "PGList.txt", linesOf(options_.pgList));
  writeNodeConfiguration();
}

LinbpqHost::~LinbpqHost() {
  if (running()) stop();
}

// One telnet port, its users, the BBS as application 1 and the test's
// applications after it.
void LinbpqHost::writeNodeConfiguration() const {
  std::string configuration =
      "SIMPLE\n"
      "NODECALL=" +
      std::string(kNodeCall) + "\nNODEALIAS=" + std::string(kNodeAlias) +
      "\n"
      "LOCATOR=NONE\n"
      "PASSWORD=SECRETPW\n"
      "LINMAIL\n"
      "PORT\n"
      " PORTNUM=1\n"
      " ID=Telnet\n"
      " DRIVER=TELNET\n"
      " CONFIG\n"
      "  DisconnectOnClose=1\n"
      "  TCPPORT=" +
      std::to_string(telnetPort_) + "\n";
  // With no command ports the line is left out, not written with an empty list.
  if (!options_.commandPorts.empty()) {
    configuration += "  CMDPORT=" + portList(options_.commandPorts) + "\n";
  }
  configuration += "  MAXSESSIONS=10\n" + userLine(kNodeUser, "", "SYSOP") +
                   userLine(kSsidUser, "", "") + userLine(kBbsUser, "BBS", "") +
                   "ENDPORT\n"
                   "APPLICATION 1,BBS,,Q1BPQ-1,BPQBBS,255\n" +
                   linesOf(options_.applications);
  writeFile(root_ / "bpq32.cfg", configuration);
}

void LinbpqHost::writePg(const std::string& name,
                         std::string_view script) const {
  const fs::path path = pgDirectory() / name;
  writeFile(path, script);
  // Replaces the file's mode with 0755: without an execute bit the shell could not start the
  // script by its path.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
}

// --- LinbpqHost: running it -------------------------------------------------

bool LinbpqHost::answersAsLinbpq(Clock::time_point deadline) {
  // The first connection accepted decides: it gets the rest of the time to show the login prompt,
  // and no second probe follows, so a stranger on the port makes this a failed start. A connection
  // that fails is tried again after a pause, until the deadline passes or LinBPQ exits.
  while (Clock::now() < deadline && running()) {
    TelnetSession probe(telnetPort_, leftUntil(deadline));
    if (probe.connected()) {
      return !probe.readUntil(kUserPrompt, leftUntil(deadline)).empty();
    }
    std::this_thread::sleep_for(kHostPollInterval);
  }
  return false;
}

bool LinbpqHost::startOnce(Clock::time_point deadline) {
  ProgramOptions options;
  options.directory = root_.string();
  // Set for the shell, but the environment survives its exec, so the preload reaches LinBPQ.
  options.environment["LD_PRELOAD"] = (linbpqDirectory() / kShimName).string();
  options.outputLimit = kHostLogLimit;
  // LinBPQ writes its log to standard output: it joins standard error.
  const std::string program = (linbpqDirectory() / kBinaryName).string();
  // exec puts LinBPQ in the shell's place, so pid() and the SIGKILL of stop() reach LinBPQ itself
  // and not a shell around it. The path is passed as $0 and quoted, so blanks in it do not split
  // it.
  linbpq_ = std::make_unique<BackgroundProgram>(
      "/bin/sh", std::vector<std::string>{"-c", "exec \"$0\" >&2", program},
      options);
  // The window keeps one silent launch from using up the whole timeout: of 8 s, a first try that
  // takes its full 5 s leaves about 3 s for the second.
  return answersAsLinbpq(std::min(deadline, Clock::now() + kStartWindow));
}

bool LinbpqHost::start(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (startOnce(deadline)) return true;
    // Out of time, it returns without stop(): a program that is still running stays up until
    // stop() or the destructor ends it.
    if (Clock::now() >= deadline) return false;
    // Another program may have taken the telnet port meanwhile.
    stop();
    // The file still names the old port, so both change together; otherwise the next probe would
    // ask at a port LinBPQ was not told to open.
    telnetPort_ = freeLoopbackPort();
    writeNodeConfiguration();
  }
  return false;
}

ProgramResult LinbpqHost::stop() {
  // Nothing was ever launched. After a kill linbpq_ is kept, so log() can still tell why a start()
  // failed.
  if (!linbpq_) return {};
  linbpq_->signal(SIGKILL);
  return linbpq_->wait();
}

bool LinbpqHost::running() { return linbpq_ && linbpq_->running(); }

std::string LinbpqHost::log() {
  return linbpq_ ? linbpq_->standardError() : std::string();
}

// --- LinbpqHost: users and files
// ----------------------------------------------

std::unique_ptr<LinbpqUser> LinbpqHost::login(
    const LinbpqLogin& login, std::string* greeting,
    std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  TelnetSession session(telnetPort_, timeout);
  // Each step runs only if the one before it went through, and an empty text from readUntil()
  // counts as failure. The reads share one deadline, so a slow prompt shortens the wait for the
  // next.
  if (!session.connected() ||
      session.readUntil(kUserPrompt, leftUntil(deadline)).empty() ||
      !session.sendLine(login.user) ||
      session.readUntil(kPasswordPrompt, leftUntil(deadline)).empty() ||
      !session.sendLine(login.password)) {
    return nullptr;
  }
  std::string said = session.readUntil(kConnectedText, leftUntil(deadline));
  if (said.empty()) return nullptr;
  // Reached only on success: after a failed login the caller's string is unchanged.
  if (greeting != nullptr) *greeting = said;
  return std::make_unique<LinbpqUser>(std::move(session));
}

std::string LinbpqHost::whitePages() const {
  return readFileIfThere(whitePagesFile()).value_or("");
}

bool LinbpqHost::waitForWhitePages(const std::vector<std::string>& calls,
                                   std::chrono::milliseconds timeout) const {
  // The file is read again for each check. The quotes are part of the text sought, so an entry for
  // Q1DEF-7 does not pass for Q1DEF. An empty list of calls is satisfied at once.
  return waitUntil(Clock::now() + timeout, [&] {
    const std::string text = whitePages();
    return std::all_of(
        calls.begin(), calls.end(), [&](const std::string& call) {
          return text.find("c = \"" + call + "\";") != std::string::npos;
        });
  });
}

}  // namespace korvan::testing
