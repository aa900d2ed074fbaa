// Debian's LinFBB (xfbbd) run headless as the host of an end-to-end test:
// a whole FBB tree in a directory of the test's, one telnet port on
// 127.0.0.1 and nothing else listening (xfbbd starts with -n, without its
// console), mail queued through FBB's import file under its lock, and the
// message index and the white pages read back from FBB's own files.
//
// What FBB does, as measured with FBB 7.0.11 on an idle machine:
// - The first run creates the data files, asking "Creating file ...
//   (Y/N) ?" for each, and asks forever once its input ends; initialise()
//   answers Y from a file and kills xfbbd should its output pass 1 MiB.
//   About 1 s.
// - start() is ready when the log says "xfbbd ready and running" (about
//   1 s); stop() sends SIGTERM and waits (exit status 1, a few ms).
// - Before importing, FBB looks for a lock named as its import file with
//   the extension replaced by ".lck" (mail.in: mail.lck, other.in:
//   other.lck, OTHER.IN: OTHER.lck, mail.in.x: mail.in.lck), or ".lck"
//   added to a name without one (otherin: otherin.lck), and waits while it
//   is there: it imports while mail.lck is held beside other.in, and waits
//   while other.lck is. Then it creates its own lock with O_EXCL, named
//   from the last dot of the whole path: the same file, but for a name
//   without an extension in a directory with a dot (sub.d/imp: it looks
//   for sub.d/imp.lck, then creates sub.lck, and skips the import while
//   sub.lck is there).
// - FBB imports its import file (mail.in) when the clock enters a new
//   minute, and at once after any server program has run (the built-in
//   servers do not count). importNow() logs in as kImportCall and sends a
//   private message to a server of the tree's own (kImportServer, whose
//   program only exits 0): the server runs when that user disconnects and
//   FBB imports the file in the same pass. 0.6 to 0.7 s in all, of which the
//   login takes 0.2 s. The session leaves a killed message to kImportServer
//   and a white-pages record for kImportCall, as every telnet login leaves
//   one for its call.
// - A server's reply appended to mail.in is imported in the same pass as
//   the request that ran it.
// - data/wp/wp.sys is written as soon as FBB takes an update in: a WP
//   Update bulletin's records are on disk when the import has removed
//   mail.in, a telnet user's record when the user has disconnected. Nothing
//   waits for housekeeping or for the shutdown. A call ending in a digit
//   gets no record.
// - A PG program runs by a shell as "cd <pg> ; <program> CALL LEVEL FLAGS
//   RECORD words </dev/null >file", the user's words pasted in: a user's
//   '|' or '>' is the shell's. From level 1 on the user's line keeps its
//   CR, so a file the user names ends in one. FBB doubles each FFh of the
//   output for a telnet user.
// - xfbbd's console (xfbbC, where the FM command would import a file)
//   listens on every address, and neither its options nor fbb.conf move it
//   to loopback: the tests never open it.
#ifndef KORVAN_TESTS_SUPPORT_FBB_HOST_H_
#define KORVAN_TESTS_SUPPORT_FBB_HOST_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/background_program.h"
#include "support/host_user.h"
#include "support/program_runner.h"
#include "support/telnet_session.h"

namespace korvan::testing {

struct FbbOptions {
  // Lines added at the end of fbb.conf, e.g.
  // "server = KORVAN korvan-mail Korvan white pages".
  std::vector<std::string> configuration;
  // The environment of xfbbd, and so of its servers and PG programs (e.g.
  // KORVAN_BBS), beside FBBCONF, which the host sets.
  std::map<std::string, std::string> environment;
  // The import file's name in data/mail. FBB locks it by the same name with
  // the extension ".lck" (mail.lck).
  std::string importFileName = "mail.in";
};

// One message as FBB stored it: its index record and its text.
struct FbbMessage {
  std::int64_t number = 0;
  char type = 0;    // P, B, T or A
  char status = 0;  // N, Y, $, F, K, A
  std::string from;
  std::string to;
  std::string route;  // the @ field
  std::string bid;
  std::string title;
  bool data = false;  // FBB took it for binary data (" go_7+" in its text)
  std::string body;   // as stored, CR LF line ends
};

// One white-pages record, its active part.
struct FbbWhitePagesEntry {
  std::string callSign;
  std::string name;
  char changed = 0;  // U, G, I or 0
  int seen = 0;
  std::int64_t date = 0;  // Unix seconds
  std::string homeBbs;
  std::string zip;
  std::string qth;
};

// A telnet user logged in on FBB, at its prompt: lines go with CR;
// command reads up to FBB's next prompt.
class FbbUser : public HostUser {
 public:
  // The end of FBB's prompt, "(1) MYBBS BBS (H for help) >".
  static constexpr std::string_view kPrompt = "(H for help) >";

  explicit FbbUser(TelnetSession session)
      : HostUser(std::move(session), "\r", kPrompt) {}

  // Says B and waits for FBB to close the connection; what FBB said.
  std::string bye(std::chrono::milliseconds timeout = kTimeout);
};

class FbbHost {
 public:
  static constexpr const char* kProgram = "/usr/sbin/xfbbd";
  // This BBS, as fbb.conf names it, and its sysop.
  static constexpr std::string_view kBbsCall = "MYBBS";
  static constexpr std::string_view kBbsAddress = "MYBBS.#23.GBR.EU";
  static constexpr std::string_view kSysop = "Q1SYS";
  // The server importNow() writes to, and the user who writes.
  static constexpr std::string_view kImportServer = "KICK";
  static constexpr std::string_view kImportCall = "Q0KICK";
  static constexpr std::chrono::milliseconds kTimeout{30000};

  // Whether Debian's fbb is installed; tests skip without it.
  static bool installed();

  // Builds the tree in root (made if missing), with a free loopback port
  // for telnet. Throws when a file cannot be written.
  explicit FbbHost(std::filesystem::path root, FbbOptions options = {});
  ~FbbHost();  // stops xfbbd if it runs
  FbbHost(const FbbHost&) = delete;
  FbbHost& operator=(const FbbHost&) = delete;

  // The first run that creates FBB's data files; true when they are there.
  // Its output is in initialisationLog().
  bool initialise();
  // Starts xfbbd (initialising first if that has not been done) and waits
  // until it is ready; false, with the reason in log(), when it is not.
  // A telnet port taken meanwhile by another program is replaced by a new
  // one, a few times.
  bool start(std::chrono::milliseconds timeout = kTimeout);
  // SIGTERM, then waits; xfbbd's exit status and log.
  ProgramResult stop(std::chrono::milliseconds timeout = kTimeout);
  bool running();
  // xfbbd's output so far (servers' standard error lands there too).
  std::string log();
  const std::string& initialisationLog() const { return initialisationLog_; }

  // Writes an executable program (a script with its #! line) into the
  // server or PG directory; linkServer/linkPg put a symbolic link there
  // instead, as a sysop links a built program.
  void writeServer(const std::string& name, std::string_view script) const;
  void writePg(const std::string& name, std::string_view script) const;
  void linkServer(const std::string& name,
                  const std::filesystem::path& target) const;
  void linkPg(const std::string& name,
              const std::filesystem::path& target) const;

  // Appends text (messages in FBB's import form: "SP TO < FROM", title,
  // body lines, "/EX") to the import file under FBB's lock (importLock()
  // created exclusively); false when the lock stays held past the
  // timeout.
  bool queueMail(std::string_view text,
                 std::chrono::milliseconds timeout = kTimeout);
  // Makes FBB import the import file now (see above) and waits until it
  // has; true when the file is gone.
  bool importNow(std::chrono::milliseconds timeout = kTimeout);
  // Waits, without triggering anything, until FBB has imported the import
  // file (at the next minute at the latest).
  bool waitForImport(std::chrono::milliseconds timeout);

  // Every message in the index, in its order, with its text.
  std::vector<FbbMessage> messages() const;
  // The messages to a call that are not killed or archived.
  std::vector<FbbMessage> messagesTo(std::string_view call) const;
  // Waits until at least count such messages are stored; them, or fewer.
  std::vector<FbbMessage> waitForMessagesTo(
      std::string_view call, std::size_t count = 1,
      std::chrono::milliseconds timeout = kTimeout) const;

  // The records of data/wp/wp.sys, in file order; empty when it does not
  // exist. Throws when its size is not a whole number of records.
  std::vector<FbbWhitePagesEntry> whitePages() const;
  // Waits until wp.sys holds a record for every call given; true when it
  // does.
  bool waitForWhitePages(const std::vector<std::string>& calls,
                         std::chrono::milliseconds timeout = kTimeout) const;

  // Connects to the telnet port and logs in as call (no password is asked
  // from 127.0.0.1); nullptr when no prompt came. greeting holds what FBB
  // said before its first prompt.
  std::unique_ptr<FbbUser> login(std::string_view call,
                                 std::string* greeting = nullptr,
                                 std::chrono::milliseconds timeout = kTimeout);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path configurationFile() const;  // conf/fbb.conf
  std::filesystem::path dataDirectory() const;      // data
  std::filesystem::path serverDirectory() const;    // server
  std::filesystem::path pgDirectory() const;        // pg
  std::filesystem::path importFile() const;         // data/mail/mail.in
  std::filesystem::path importLock() const;         // data/mail/mail.lck
  std::filesystem::path whitePagesFile() const;     // data/wp/wp.sys
  // data/mail/mailD/m_NNNNNN.mes
  std::filesystem::path messageFile(std::int64_t number) const;
  int telnetPort() const { return telnetPort_; }
  // xfbbd's process id, -1 before the first start.
  pid_t pid() const { return xfbbd_ ? xfbbd_->pid() : -1; }

 private:
  void writeTree();
  void writePortFile() const;
  ProgramOptions xfbbdOptions() const;
  bool startOnce(std::chrono::steady_clock::time_point deadline);
  void writeProgram(const std::filesystem::path& path,
                    std::string_view script) const;
  bool sendImportMessage(std::chrono::steady_clock::time_point deadline);

  const std::filesystem::path root_;
  const FbbOptions options_;
  int telnetPort_ = 0;
  bool initialised_ = false;
  std::string initialisationLog_;
  std::unique_ptr<BackgroundProgram> xfbbd_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_FBB_HOST_H_
