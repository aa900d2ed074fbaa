// JNOS 2.0o.2, a NOS-family TCP/IP stack with a mailbox BBS, run headless as
// the host of an end-to-end test: one tree per test, in a network namespace
// of the test's own (its name holds the test's process id; removed with
// everything in it afterwards), with the tun device JNOS reaches the host
// through. Its users log in by telnet inside the namespace. JNOS is no
// Debian package and its licence keeps its source out of this repository:
// the test build finds a headless build through the environment variable
// KORVAN_JNOS, a directory holding the jnos binary (.ci/jnos.sh builds it
// from ../shared/hosts/jnos).
//
// What JNOS does, as measured with JNOS 2.0o.2 (../shared/hosts/
// jnos-headless.md has the recipe):
// - It opens no host socket: it has its own TCP/IP stack on the tun device,
//   the host being kHostAddress and JNOS kJnosAddress. It needs root and
//   /dev/net/tun.
// - Its standard input must never be readable (on the null device it spins
//   at full speed and ignores SIGTERM): a FIFO opened for reading and writing
//   never is. Ready when its telnet port accepts (about 0.2 s). SIGKILL by
//   its process id is harmless; its state is on disk after each change.
// - A telnet user gets "login: " and "Password: ", then the mailbox prompt
//   ending " >\r\n". After a lone CR JNOS swallows the next byte: lines go
//   with CR LF.
// - `T host port` (or an alias that runs it) sends the service nothing first;
//   the user sees "*** connected to host:port" and loses what was typed
//   before. Each user line reaches the service with CR LF; what the service
//   sends reaches the user flushed by a 2 s timer. Its gateway answers IAC
//   IAC by sending FFh back to the service, and drops a lone FFh with the
//   byte after it.
// - White pages: spool/wp/wpages, and spool/wp/wpages.new for what came
//   since the last merge, which a sysop's `WP call @ bbs` makes.
// The tree, the tun device and the session are set up with docs/jnos.md's
// own lines, which JnosGuide reads.
#ifndef KORVAN_TESTS_SUPPORT_JNOS_HOST_H_
#define KORVAN_TESTS_SUPPORT_JNOS_HOST_H_

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/background_program.h"
#include "support/host_user.h"
#include "support/program_runner.h"
#include "support/telnet_session.h"

namespace korvan::testing {

// A mailbox login of JNOS's ftpusers.
struct JnosLogin {
  std::string_view user;
  std::string_view password;
};

// What docs/jnos.md tells a JNOS sysop to set up, read from its code blocks
// at test time (support/guide_blocks.h): the tests run the guide's lines.
// The addresses and the port are the guide's too; its code blocks name
// them.
struct JnosGuide {
  // The host's side of tun0 and JNOS's, and the session's port.
  static constexpr std::string_view kHostAddress = "192.168.100.1";
  static constexpr std::string_view kJnosAddress = "192.168.100.2";
  static constexpr int kSessionPort = 8012;
  // The places of an installed system the guide names.
  static constexpr std::string_view kBbsPlace = "/var/lib/korvan/bbs";
  static constexpr std::string_view kJnosPlace = "/jnos";

  // jnos-tun: the words after "ip" of each command that makes the tun
  // device and the host's address.
  static std::vector<std::vector<std::string>> tunCommands();
  // jnos-autoexec: autoexec.nos's lines for the device and the alias.
  static std::string autoexecLines();
  // jnos-listen: korvan-session's words after the program, the BBS
  // directory the one given.
  static std::vector<std::string> listenArguments(const std::string& bbs);
  // jnos-import: korvan-wp's words after the program, the BBS directory
  // and JNOS's the ones given.
  static std::vector<std::string> importArguments(const std::string& bbs,
                                                  const std::string& jnos);
};

// A telnet user logged in at the mailbox: lines go with CR LF; command
// reads up to the mailbox's next prompt.
class JnosUser : public HostUser {
 public:
  // The end of the mailbox's prompt.
  static constexpr std::string_view kPrompt = " >\r\n";

  explicit JnosUser(TelnetSession session)
      : HostUser(std::move(session), "\r\n", kPrompt) {}
};

class JnosHost {
 public:
  static constexpr std::string_view kHostname = "n0jns.ampr.org";
  static constexpr std::string_view kBbsAddress = "N0JNS.#TST.CA.USA.NOAM";
  // Users: the sysop; one who may use T (0x10); one who may not; a BBS
  // (0x2000), which may forward messages in.
  static constexpr JnosLogin kSysop{"n0sys", "sysop"};
  static constexpr JnosLogin kUser{"n0usr", "user"};
  static constexpr JnosLogin kBarredUser{"n0nop", "nop"};
  static constexpr JnosLogin kBbs{"n0bbs", "bbs"};
  static constexpr int kTelnetPort = 2323;
  static constexpr std::chrono::milliseconds kTimeout = kHostUserTimeout;

  // Why JNOS cannot be run here (not root, no /dev/net/tun, no ip, no
  // KORVAN_JNOS or no binary in it, programs under an emulator), or nothing
  // when it can.
  static std::optional<std::string> unavailable();

  // Writes the tree in root (made if missing): the recipe's autoexec.nos
  // with the guide's tun lines and alias, ftpusers, the rewrite file.
  explicit JnosHost(std::filesystem::path root);
  ~JnosHost();  // kills JNOS and what runs in the namespace, removes it
  JnosHost(const JnosHost&) = delete;
  JnosHost& operator=(const JnosHost&) = delete;

  // Makes the namespace and the tun device, starts JNOS and waits until its
  // telnet port answers with its login prompt; false, with the reason in
  // log(), when it does not.
  bool start(std::chrono::milliseconds timeout = kTimeout);
  bool running();
  // What JNOS and the set-up commands have said so far.
  std::string log();

  // Starts a program inside the namespace (a server JNOS's users reach at
  // kHostAddress); it is killed when the host goes, if it still runs.
  BackgroundProgram& startInside(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 ProgramOptions options);

  // Logs in by telnet; nullptr when the login did not go through. greeting
  // holds what came after the password, up to the first prompt.
  std::unique_ptr<JnosUser> login(const JnosLogin& login,
                                  std::string* greeting = nullptr,
                                  std::chrono::milliseconds timeout = kTimeout);
  // The connections to the port on kHostAddress that are open at this end
  // (established, or closed by the peer only); nothing when they cannot be
  // listed.
  std::optional<int> openConnections(int port);
  // Waits until no connection to the port on kHostAddress is open any more
  // (a session has ended and closed it); false when one still is at the
  // timeout.
  bool waitForNoConnection(int port,
                           std::chrono::milliseconds timeout = kTimeout);

  // A BBS forwarding one message in, as FBB or BPQ does: "SP to @ at < from
  // $bid", the title and the body (R: lines first), "/EX". False when JNOS
  // did not take it.
  bool forward(const std::string& proposal, const std::string& title,
               const std::string& body);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path whitePagesDirectory() const {
    return root_ / "spool" / "wp";
  }
  // Waits until the file (in whitePagesDirectory()) holds every text given,
  // or, with no texts, until it is gone.
  bool waitForWhitePages(const std::string& file,
                         const std::vector<std::string>& texts,
                         std::chrono::milliseconds timeout = kTimeout) const;
  const std::string& namespaceName() const { return namespace_; }

 private:
  bool setUpNetwork();
  bool runIp(const std::vector<std::string>& arguments);
  // A session connected to the address and port inside the namespace;
  // nothing when it could not connect before the deadline.
  std::optional<TelnetSession> connectInside(
      std::string_view address, int port,
      std::chrono::steady_clock::time_point deadline);
  bool answersAsJnos(std::chrono::steady_clock::time_point deadline);

  const std::filesystem::path root_;
  const std::string namespace_;
  bool namespaceMade_ = false;
  std::string setUpLog_;
  std::unique_ptr<BackgroundProgram> jnos_;
  std::vector<std::unique_ptr<BackgroundProgram>> inside_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_JNOS_HOST_H_
