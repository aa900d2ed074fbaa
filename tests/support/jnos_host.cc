/*
 * Writes a JNOS tree, runs the jnos binary in a network namespace made for it, and gives tests
 * telnet sessions and programs in there. The constructor works only in the tree; start() makes the
 * namespace and the tun device, launches JNOS and polls its telnet port, so login(), forward() and
 * startInside() need a start() that succeeded. Programs enter the namespace through ip, while
 * connectInside() moves the calling thread into it just long enough to make a socket. The
 * destructor kills the processes before it deletes the namespace.
 */
#include "support/jnos_host.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "support/guide_blocks.h"
#include "support/scratch_directory.h"
#include "support/telnet_session_posix.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kDirectoryVariable = "KORVAN_JNOS";
constexpr const char* kBinaryName = "jnos";
constexpr const char* kIp = "/usr/sbin/ip";
constexpr const char* kTunDevice = "/dev/net/tun";
constexpr std::string_view kLoginPrompt = "login: ";
constexpr std::string_view kPasswordPrompt = "Password: ";
// A BBS's prompt after the SIDs.
constexpr std::string_view kBbsPrompt = ">\r\n";

fs::path jnosDirectory() { return directoryNamedBy(kDirectoryVariable); }

// A name of this run alone: the process id and a count within it.
std::string uniqueNamespaceName() {
  // The count keeps the hosts of one process apart, the process id those of test processes running
  // side by side: process 4711 makes korvan-jnos-4711-0, then korvan-jnos-4711-1.
  static std::atomic<int> made{0};
  return "korvan-jnos-" + std::to_string(getpid()) + "-" +
         std::to_string(made++);
}

// The recipe's autoexec.nos, with the guide's tun lines and alias.
std::string autoexec() {
  // autoexecLines() ends each of its lines with a newline, so the text after it starts on a line
  // of its own. The telnet port given here must stay the one that login() and answersAsJnos()
  // connect to. The window is four full segments: 4 * 1460 = 5840.
  return "log on\n"
         "hostname " +
         std::string(JnosHost::kHostname) +
         "\n"
         "ax25 mycall N0JNS\n"
         "ip address " +
         std::string(JnosGuide::kJnosAddress) +
         "\n"
         "tcp mss 1460\n"
         "tcp window 5840\n" +
         JnosGuide::autoexecLines() +
         "mbox haddress #tst.ca.usa.noam\n"
         "bulletin return on\n"
         "wpages support on\n"
         "wpages server on\n"
         "wpages client on\n"
         "start telnet " +
         std::to_string(JnosHost::kTelnetPort) +
         "\n"
         "start smtp\n";
}

std::string ftpusersLine(const JnosLogin& login, const fs::path& home,
                         std::string_view permissions) {
  // Nothing is quoted, so a space inside a field would shift the fields after it. kUser gives
  // "n0usr user <root>/public 0x10".
  return std::string(login.user) + " " + std::string(login.password) + " " +
         home.string() + " " + std::string(permissions) + "\n";
}

// The words of a line the guide gives for the program named first,
// without it; the guide's places replaced by the test's.
std::vector<std::string> programWords(std::string_view name,
                                      std::string_view program,
                                      const Places& places) {
  std::string line = withPlaces(guideLine("jnos", name), places);
  std::vector<std::string> words = wordsOf(line);
  // The program is checked before its name is dropped: a guide line that runs something else
  // throws here instead of lending its words to the wrong program.
  if (words.empty() || words[0] != program) {
    throw std::runtime_error("docs/jnos.md's " + std::string(name) +
                             " does not run " + std::string(program) + ": " +
                             line);
  }
  words.erase(words.begin());
  return words;
}

}  // namespace

// --- JnosGuide ---------------------------------------------------------------

std::vector<std::vector<std::string>> JnosGuide::tunCommands() {
  std::vector<std::vector<std::string>> commands;
  for (const std::string& line : guideBlock("jnos", "jnos-tun")) {
    std::vector<std::string> words = wordsOf(line);
    if (words.empty() || words[0] != "ip") {
      throw std::runtime_error("docs/jnos.md's jnos-tun runs more than ip: " +
                               line);
    }
    // Goes without the leading "ip", because setUpNetwork() puts the namespace option in front and
    // runIp() supplies the program.
    commands.emplace_back(words.begin() + 1, words.end());
  }
  return commands;
}

std::string JnosGuide::autoexecLines() {
  std::string lines;
  for (const std::string& line : guideBlock("jnos", "jnos-autoexec")) {
    lines += line + "\n";
  }
  return lines;
}

std::vector<std::string> JnosGuide::listenArguments(const std::string& bbs) {
  return programWords("jnos-listen", "korvan-session",
                      {{std::string(kBbsPlace), bbs}});
}

std::vector<std::string> JnosGuide::importArguments(const std::string& bbs,
                                                    const std::string& jnos) {
  const std::string asBbs = "runuser -u bbs -- ";
  std::string line = guideLine("jnos", "jnos-import");
  // A search with rfind from position 0 can match only at the start, so this tests for a prefix.
  // The prefix is then cut off: the words returned no longer change the user.
  if (line.rfind(asBbs, 0) != 0) {
    throw std::runtime_error("docs/jnos.md's jnos-import is not run as bbs: " +
                             line);
  }
  // The slash is part of the JNOS place looked for, so that /jnos counts only where a path goes on
  // below it.
  std::vector<std::string> words =
      wordsOf(withPlaces(line.substr(asBbs.size()),
                         {{std::string(kBbsPlace), bbs},
                          {std::string(kJnosPlace) + "/", jnos + "/"}}));
  if (words.empty() || words[0] != "korvan-wp") {
    throw std::runtime_error("docs/jnos.md's jnos-import runs no korvan-wp: " +
                             line);
  }
  words.erase(words.begin());
  return words;
}

// --- JnosHost: the tree
// --------------------------------------------------------

std::optional<std::string> JnosHost::unavailable() {
  if (geteuid() != 0) {
    return "not running as root, which JNOS's tun device and network "
           "namespace need";
  }
  if (!fileExists(kTunDevice)) return std::string(kTunDevice) + " is missing";
  if (!fileExists(kIp)) return std::string(kIp) + " is missing (iproute2)";
  fs::path directory = jnosDirectory();
  // An empty directory has to be caught before the binary's name is joined to it: the result would
  // be plain "jnos", a file in the current directory.
  if (directory.empty()) {
    return std::string(kDirectoryVariable) +
           " is not set (a directory with a headless build of JNOS; "
           ".ci/jnos.sh builds one from ../shared/hosts/jnos)";
  }
  if (!fileExists(directory / kBinaryName)) {
    return (directory / kBinaryName).string() +
           " is missing (.ci/jnos.sh builds nothing without JNOS's source)";
  }
  if (!targetEmulator().empty()) {
    return "the programs under test run under an emulator, and JNOS's "
           "namespace is the machine's";
  }
  return std::nullopt;
}

// Only the namespace's name is chosen here. The namespace itself comes with start(), so a host
// that was never started leaves none to delete.
JnosHost::JnosHost(fs::path root)
    : root_(std::move(root)), namespace_(uniqueNamespaceName()) {
  for (const char* directory :
       {"spool/mail", "spool/mqueue", "spool/rqueue", "spool/help",
        "spool/signatur", "spool/wp", "logs", "finger", "public"}) {
    fs::create_directories(root_ / directory);
  }
  writeFile(root_ / "autoexec.nos", autoexec());
  const fs::path home = root_ / "public";
  // The last field is a set of permission bits. 0x407f contains the 0x10 that T needs, as 0x10
  // itself does; 0x0 lacks it, and 0x2001 contains the BBS bit 0x2000.
  writeFile(root_ / "ftpusers", ftpusersLine(kSysop, home, "0x407f") +
                                    ftpusersLine(kUser, home, "0x10") +
                                    ftpusersLine(kBarredUser, home, "0x0") +
                                    ftpusersLine(kBbs, home, "0x2001"));
  writeFile(root_ / "domain.txt", std::string(kHostname) + ". IN A " +
                                      std::string(JnosGuide::kJnosAddress) +
                                      "\n");
  // First match wins; "whitepages" is JNOS's WP server.
  writeFile(root_ / "spool" / "rewrite",
            "wp@ww whitepages\nwp@n0jns* whitepages\n*@n0jns.* $1\n"
            "*@n0jns $1\n");
  // mkfifo() fails when the name exists, so a root that already holds a tree from an earlier host
  // throws here.
  if (mkfifo((root_ / "stdin.fifo").c_str(), 0600) != 0) {
    throw std::runtime_error("cannot make " + (root_ / "stdin.fifo").string());
  }
}

JnosHost::~JnosHost() {
  // A namespace lives on while a process is in it, even without its name. Each program is
  // therefore killed and waited for before the name is deleted.
  for (auto& program : inside_) {
    program->signal(SIGKILL);
    program->wait();
  }
  if (jnos_) {
    jnos_->signal(SIGKILL);
    jnos_->wait();
  }
  // The tun device goes with the namespace.
  if (namespaceMade_) runIp({"netns", "delete", namespace_});
}

// --- JnosHost: running it
// ------------------------------------------------------

bool JnosHost::runIp(const std::vector<std::string>& arguments) {
  ProgramOptions options;
  options.directory = root_.string();
  ProgramResult result = runProgram(kIp, arguments, options);
  // Logged whether the command worked or not, so that log() shows which step failed, as in "ip
  // netns add korvan-jnos-4711-0: exit 0 ".
  std::string line = "ip";
  for (const std::string& argument : arguments) line += " " + argument;
  setUpLog_ += line + ": exit " + std::to_string(result.exitCode) + " " +
               result.standardError;
  return result.exitCode == 0;
}

// The guide's commands, each in the namespace.
bool JnosHost::setUpNetwork() {
  // Remembered apart from the result: when a later command fails, start() returns false but the
  // destructor still has a namespace to delete. The loopback device of a new namespace is down
  // until it is set up.
  namespaceMade_ = runIp({"netns", "add", namespace_});
  if (!namespaceMade_ ||
      !runIp({"-n", namespace_, "link", "set", "lo", "up"})) {
    return false;
  }
  for (std::vector<std::string> words : JnosGuide::tunCommands()) {
    // "-n" is an option of ip itself and must come before the rest of the command; without it the
    // guide's lines would change the machine's own network.
    words.insert(words.begin(), {"-n", namespace_});
    if (!runIp(words)) return false;
  }
  return true;
}

std::optional<TelnetSession> JnosHost::connectInside(
    std::string_view address, int port, Clock::time_point deadline) {
  int inside = open(("/run/netns/" + namespace_).c_str(), O_RDONLY | O_CLOEXEC);
  // setns() moves one thread, not the process, hence thread-self. The way back must be opened
  // before going in, since afterwards this path would name the inner namespace.
  int outside = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  std::optional<TelnetSession> session;
  if (inside >= 0 && outside >= 0 && setns(inside, CLONE_NEWNET) == 0) {
    // The socket stays in the namespace it was made in.
    if (std::optional<TelnetSession> made =
            telnetSessionTo(address, port, leftUntil(deadline))) {
      session.emplace(std::move(*made));
    }
    // A thread left inside would run whatever follows on the wrong network, so the process ends
    // rather than go on.
    if (setns(outside, CLONE_NEWNET) != 0) std::abort();  // never left so
  }
  // An open descriptor would keep the namespace alive after its name is deleted.
  if (inside >= 0) close(inside);
  if (outside >= 0) close(outside);
  return session;
}

bool JnosHost::answersAsJnos(Clock::time_point deadline) {
  // Failing to connect is normal while JNOS starts up, and is tried again after a pause. The first
  // connection made decides the result: it gets all the time left to show the login prompt. If
  // JNOS exits, the loop ends without waiting for the deadline.
  while (Clock::now() < deadline && running()) {
    std::optional<TelnetSession> probe =
        connectInside(JnosGuide::kJnosAddress, kTelnetPort, deadline);
    if (probe) {
      return !probe->readUntil(kLoginPrompt, leftUntil(deadline)).empty();
    }
    std::this_thread::sleep_for(kHostPollInterval);
  }
  return false;
}

bool JnosHost::start(std::chrono::milliseconds timeout) {
  // Taken before the network is set up, so the time the ip commands use is lost to the wait for
  // the prompt.
  auto deadline = Clock::now() + timeout;
  if (!setUpNetwork()) return false;
  ProgramOptions options;
  options.directory = root_.string();
  options.outputLimit = kHostLogLimit;
  // Standard input a FIFO opened for both, never readable; the log joins
  // standard error.
  const std::string program = (jnosDirectory() / kBinaryName).string();
  // The words after the script become its $0, $1 and $2: the jnos binary, ip and the namespace.
  // The shell execs ip, which execs jnos, so all three have one process id and the destructor's
  // SIGKILL reaches JNOS itself. The FIFO's relative name works because the program starts in
  // root_.
  jnos_ = std::make_unique<BackgroundProgram>(
      "/bin/sh",
      std::vector<std::string>{
          "-c", "exec \"$1\" netns exec \"$2\" \"$0\" 0<>stdin.fifo >&2",
          program, kIp, namespace_},
      options);
  return answersAsJnos(deadline);
}

bool JnosHost::running() { return jnos_ && jnos_->running(); }

std::string JnosHost::log() {
  return setUpLog_ + (jnos_ ? jnos_->standardError() : std::string());
}

BackgroundProgram& JnosHost::startInside(
    const std::string& program, const std::vector<std::string>& arguments,
    ProgramOptions options) {
  std::vector<std::string> words = {"netns", "exec", namespace_};
  std::vector<std::string> command = commandLine(program, arguments);
  words.insert(words.end(), command.begin(), command.end());
  // The vector holds pointers, so the reference returned stays valid when later calls make the
  // vector grow.
  inside_.push_back(std::make_unique<BackgroundProgram>(kIp, words, options));
  return *inside_.back();
}

// --- JnosHost: users and files
// -------------------------------------------------

std::unique_ptr<JnosUser> JnosHost::login(const JnosLogin& login,
                                          std::string* greeting,
                                          std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::optional<TelnetSession> connected =
      connectInside(JnosGuide::kJnosAddress, kTelnetPort, deadline);
  if (!connected) return nullptr;
  TelnetSession& session = *connected;
  // The shorter ">\r\n" would also match the end of " >\r\n", but not the other way round: a BBS
  // login waiting for kPrompt could miss its prompt.
  const std::string_view prompt =
      login.user == kBbs.user ? kBbsPrompt : JnosUser::kPrompt;
  if (session.readUntil(kLoginPrompt, leftUntil(deadline)).empty() ||
      !session.sendBytes(std::string(login.user) + "\r\n") ||
      session.readUntil(kPasswordPrompt, leftUntil(deadline)).empty() ||
      !session.sendBytes(std::string(login.password) + "\r\n")) {
    return nullptr;
  }
  std::string said = session.readUntil(prompt, leftUntil(deadline));
  if (said.empty()) return nullptr;
  if (greeting != nullptr) *greeting = said;
  return std::make_unique<JnosUser>(std::move(session));
}

bool JnosHost::forward(const std::string& proposal, const std::string& title,
                       const std::string& body) {
  std::unique_ptr<JnosUser> bbs = login(kBbs);
  if (!bbs) return false;
  // Uses send() with kBbsPrompt because command() waits for JnosUser::kPrompt, with its leading
  // space. "/EX" must stand on a line of its own, so body has to end with a line break:
  // "Hello\r\n" does, while "Hello" would send "Hello/EX".
  return !bbs->send("[TST-1.0-BHM$]", kBbsPrompt).empty() &&
         !bbs->send(proposal, "OK\r\n").empty() &&
         !bbs->send(title + "\r\n" + body + "/EX", kBbsPrompt).empty();
}

std::optional<int> JnosHost::openConnections(int port) {
  // Established, or closed by the peer and still open at this end.
  const std::vector<std::string> arguments = {
      "netns",
      "exec",
      namespace_,
      "ss",
      "-Htn",
      "state",
      "established",
      "state",
      "close-wait",
      "src",
      std::string(JnosGuide::kHostAddress) + ":" + std::to_string(port)};
  ProgramOptions options;
  options.directory = root_.string();
  ProgramResult result = runProgram(kIp, arguments, options);
  if (result.exitCode != 0) return std::nullopt;
  // The -H option leaves out the heading, so each line is one connection and two newlines mean 2.
  // JNOS has its own TCP stack, so its end of a connection is not listed by ss.
  return static_cast<int>(std::count(result.standardOutput.begin(),
                                     result.standardOutput.end(), '\n'));
}

bool JnosHost::waitForNoConnection(int port,
                                   std::chrono::milliseconds timeout) {
  return waitUntil(Clock::now() + timeout,
                   [&] { return openConnections(port) == 0; });
}

bool JnosHost::waitForWhitePages(const std::string& file,
                                 const std::vector<std::string>& texts,
                                 std::chrono::milliseconds timeout) const {
  return waitUntil(Clock::now() + timeout, [&] {
    // Read afresh on each poll, so all the texts must be found in one and the same reading. Their
    // order does not matter, and a file that is not there yet only means another poll.
    std::optional<std::string> text =
        readFileIfThere(whitePagesDirectory() / file);
    if (texts.empty()) return !text;
    return text &&
           std::all_of(texts.begin(), texts.end(), [&](const std::string& t) {
             return text->find(t) != std::string::npos;
           });
  });
}

}  // namespace korvan::testing
