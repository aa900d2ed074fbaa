// LinBPQ, the Linux BPQ node and mail BBS, run headless as the host of an
// end-to-end test: one tree per test in a directory of its own, one telnet
// port and the command ports on 127.0.0.1 only, users logging in by telnet.
// LinBPQ is no Debian package; the test build finds it through the
// environment variable KORVAN_LINBPQ, a directory holding the linbpq binary
// and loopback_bind.so (CI builds both from LinBPQ's source; .ci/linbpq.sh).
//
// What LinBPQ does, as measured with LinBPQ 6.0.25.23:
// - It binds every listener to the wildcard address and has no option for
//   another: loopback_bind.so, preloaded, makes each such bind() a loopback
//   one. A binary given capabilities would ignore the preload; the one the
//   tests run has none. LinBPQ also keeps looking up the names of its map
//   and node-API servers (with LOCATOR=NONE it sends them nothing): the
//   preload answers only numeric addresses, so not even a DNS query leaves.
// - Every path comes from its working directory, the tree, whose path must
//   hold no dot: LinBPQ names WP.cfg by cutting the full path at its first
//   dot. A PG program's path (tree, "/PG/", program) lives in an 80-byte
//   buffer: the tree's path stays well short of that.
// - Ready when the telnet port accepts a connection (0.15 to 0.2 s). SIGTERM
//   takes 6 to 8 s to end it; its state is on disk after each change
//   (WP.cfg, the messages), so the tests end it with SIGKILL.
// - A telnet user is asked "user:" and "password:", then gets "Connected to
//   Q1BPQ's Telnet Server" and the node, or the BBS for a user whose entry
//   names it. A new user of the BBS is asked for a name first.
// - A PG program runs as /bin/sh -c "<tree>/PG/<program> CALL LEVEL 0 0
//   words", the user's words pasted in with only ';' taken out: a user's
//   '|' or '>' is the shell's. Of the words after "PG KORVAN " up to 8
//   bytes arrive whole; a longer text loses its last 9 (with another name,
//   another count). The program's output reaches a telnet user as it is,
//   each CR made CR LF, an FFh too.
#ifndef KORVAN_TESTS_SUPPORT_LINBPQ_HOST_H_
#define KORVAN_TESTS_SUPPORT_LINBPQ_HOST_H_

#include <sys/types.h>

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

// A telnet login of bpq32.cfg's telnet port.
struct LinbpqLogin {
  std::string_view user;
  std::string_view password;
  std::string_view callSign;  // with its SSID, if any
};

struct LinbpqOptions {
  // The telnet port's CMDPORT list: the ports that applications' "HOST n"
  // connect to (n counts from 0).
  std::vector<int> commandPorts;
  // APPLICATION lines after the BBS (application 1), e.g.
  // "APPLICATION 2,KORVAN,C 1 HOST 0 TRANS S".
  std::vector<std::string> applications;
  // The lines of PG/PGList.txt, e.g. "KORVAN,korvan,Korvan white pages".
  std::vector<std::string> pgList;
};

// A telnet user logged in, at the node or at the BBS: lines go with CR;
// command reads up to the BBS's next prompt.
class LinbpqUser : public HostUser {
 public:
  // The BBS's prompt.
  static constexpr std::string_view kBbsPrompt = "de Q1BPQ>\r\n";

  explicit LinbpqUser(TelnetSession session)
      : HostUser(std::move(session), "\r", kBbsPrompt) {}
};

class LinbpqHost {
 public:
  static constexpr std::string_view kNodeCall = "Q1BPQ";
  static constexpr std::string_view kNodeAlias = "BPQNOD";
  // Telnet users: at the node, as the sysop; at the node with an SSID; and
  // one who goes straight into the BBS.
  static constexpr LinbpqLogin kNodeUser{"test", "testpw", "Q1ABC"};
  static constexpr LinbpqLogin kSsidUser{"ssid", "ssidpw", "Q1DEF-7"};
  static constexpr LinbpqLogin kBbsUser{"bbsuser", "bbspw", "Q1GHI"};
  static constexpr std::chrono::milliseconds kTimeout = kHostUserTimeout;

  // Why LinBPQ cannot be run here (no KORVAN_LINBPQ, no binary or shim in
  // it, programs that run under an emulator), or nothing when it can.
  static std::optional<std::string> unavailable();

  // Writes the tree in root (made if missing; its path must hold no dot),
  // with a free loopback port for telnet. Throws when a file cannot be
  // written or the path holds a dot.
  LinbpqHost(std::filesystem::path root, LinbpqOptions options = {});
  ~LinbpqHost();  // kills LinBPQ if it runs
  LinbpqHost(const LinbpqHost&) = delete;
  LinbpqHost& operator=(const LinbpqHost&) = delete;

  // Starts LinBPQ and waits until its telnet port answers with its login
  // prompt; false, with the reason in log(), when it does not. A telnet port
  // taken meanwhile by another program is replaced by a new one, a few times.
  bool start(std::chrono::milliseconds timeout = kTimeout);
  // Kills LinBPQ by its process id and waits; its log.
  ProgramResult stop();
  bool running();
  // What LinBPQ has written to its standard output and error so far.
  std::string log();

  // Logs in by telnet; nullptr when the login did not go through. greeting
  // holds what came after the password.
  std::unique_ptr<LinbpqUser> login(
      const LinbpqLogin& login, std::string* greeting = nullptr,
      std::chrono::milliseconds timeout = kTimeout);

  // Writes an executable program (a script with its #! line) into PG/.
  void writePg(const std::string& name, std::string_view script) const;

  // WP.cfg's text, empty while there is none.
  std::string whitePages() const;
  // Waits until WP.cfg holds an entry for every call given.
  bool waitForWhitePages(const std::vector<std::string>& calls,
                         std::chrono::milliseconds timeout = kTimeout) const;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path pgDirectory() const { return root_ / "PG"; }
  std::filesystem::path whitePagesFile() const { return root_ / "WP.cfg"; }
  int telnetPort() const { return telnetPort_; }
  pid_t pid() const { return linbpq_ ? linbpq_->pid() : -1; }

 private:
  void writeNodeConfiguration() const;
  bool startOnce(std::chrono::steady_clock::time_point deadline);
  bool answersAsLinbpq(std::chrono::steady_clock::time_point deadline);

  const std::filesystem::path root_;
  const LinbpqOptions options_;
  int telnetPort_ = 0;
  std::unique_ptr<BackgroundProgram> linbpq_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_LINBPQ_HOST_H_
