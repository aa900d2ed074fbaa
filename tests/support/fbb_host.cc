/*
 * Runs a real xfbbd in a scratch tree and lets tests feed it mail, log in by telnet and read back
 * what it stored. The constructor picks a port and writes the configuration; start creates the
 * data files once, then launches the daemon and waits for its ready text. Mail goes in through a
 * lock-guarded import file, which importNow has xfbbd take by sending a message as a telnet user.
 * Results are read straight from the message index, the message texts and the white pages file,
 * with polling because xfbbd writes them in its own time.
 */
#include "support/fbb_host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "support/fbb_format.h"
#include "support/scratch_directory.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The configuration the package installs (languages, bbs.sys, ...).
const fs::path kPackagedConfiguration = "/etc/ax25/fbb";
constexpr std::string_view kReadyText = "xfbbd ready and running";
// xfbbd logs this and carries on, ready, without its telnet port.
constexpr std::string_view kPortTakenText = "opn_tcp : bind";
// The first run asks a question for each data file it creates.
constexpr int kInitialisationAnswers = 32768;
// The first run's questions get this limit of 1,048,576 bytes in place of the one xfbbdOptions
// sets for ordinary runs.
constexpr std::size_t kInitialisationOutputLimit = 1 << 20;
constexpr int kStartAttempts = 4;

void makeDirectory(const fs::path& path) { fs::create_directories(path); }

std::string text(std::string_view view) { return std::string(view); }

// Appends bytes to a file, creating it; false on any failure.
bool appendToFile(const fs::path& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t done = write(fd, bytes.data() + written, bytes.size() - written);
    // A signal came before any byte was written, so the same part is tried again.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    written += static_cast<std::size_t>(done);
  }
  // The close comes first in the condition so that the descriptor is released after a short write
  // too. An error from close also counts as failure.
  return close(fd) == 0 && written == bytes.size();
}

// Needs a whole record. The body stays empty here, because it lives in a file of its own that
// messages() reads.
FbbMessage decodeMessage(std::string_view record) {
  FbbMessage message;
  message.type =
      static_cast<char>(fbb::byteAt(record, fbb::kMessageTypeOffset));
  message.status =
      static_cast<char>(fbb::byteAt(record, fbb::kMessageStatusOffset));
  message.number = fbb::signed64At(record, fbb::kMessageNumberOffset);
  message.from = fbb::textAt(record, fbb::kMessageFrom);
  message.to = fbb::textAt(record, fbb::kMessageTo);
  message.route = fbb::textAt(record, fbb::kMessageRoute);
  message.bid = fbb::textAt(record, fbb::kMessageBid);
  message.title = fbb::textAt(record, fbb::kMessageTitle);
  message.data = fbb::byteAt(record, fbb::kMessageDataFlagOffset) != 0;
  return message;
}

// Takes date, home BBS, zip and QTH from the active part of the record; the pending update is not
// reported.
FbbWhitePagesEntry decodeWhitePages(std::string_view record) {
  FbbWhitePagesEntry entry;
  entry.callSign = fbb::textAt(record, fbb::kWhitePagesCall);
  entry.name = fbb::textAt(record, fbb::kWhitePagesName);
  entry.changed =
      static_cast<char>(fbb::byteAt(record, fbb::kWhitePagesChangedOffset));
  entry.seen = fbb::unsigned16At(record, fbb::kWhitePagesSeenOffset);
  entry.date = fbb::signed64At(record, fbb::kWhitePagesFirstDateOffset);
  entry.homeBbs = fbb::textAt(record, fbb::kWhitePagesFirstHomeBbs);
  entry.zip = fbb::textAt(record, fbb::kWhitePagesFirstZip);
  entry.qth = fbb::textAt(record, fbb::kWhitePagesFirstQth);
  return entry;
}

// The whole records of a file; a record being appended is left for later.
std::vector<FbbWhitePagesEntry> decodeWhitePagesFile(const std::string& bytes) {
  std::vector<FbbWhitePagesEntry> entries;
  std::string_view all = bytes;
  // A file of 500 bytes gives records at 0 and 202; the next would end at 606, so the last 96
  // bytes are passed over.
  for (std::size_t at = 0; at + fbb::kWhitePagesRecordSize <= all.size();
       at += fbb::kWhitePagesRecordSize) {
    entries.push_back(
        decodeWhitePages(all.substr(at, fbb::kWhitePagesRecordSize)));
  }
  return entries;
}

// A file that xfbbd has not created yet reads as empty, which the decoders turn into no records
// instead of an error.
std::string readIfThere(const fs::path& path) {
  return fileExists(path) ? readFile(path) : std::string();
}

}  // namespace

// --- FbbUser ---------------------------------------------------------------

std::string FbbUser::bye(std::chrono::milliseconds timeout) {
  // The reply is read until the other side closes, so what is returned includes its parting words.
  session().sendLine("B");
  return session().readUntilClosed(timeout);
}

// --- FbbHost: the tree -------------------------------------------------------

bool FbbHost::installed() {
  // Both are needed: the tree is copied from the packaged configuration before the program can run
  // in it.
  return fileExists(kProgram) && fileExists(kPackagedConfiguration);
}

// The tree is written last because it needs the root, the options and the chosen port. No process
// is started here.
FbbHost::FbbHost(fs::path root, FbbOptions options)
    : root_(std::move(root)),
      options_(std::move(options)),
      telnetPort_(freeLoopbackPort()) {
  writeTree();
}

FbbHost::~FbbHost() {
  // Asks xfbbd to end by SIGTERM and gives it five seconds before wait kills it.
  if (running()) stop(std::chrono::seconds(5));
}

fs::path FbbHost::configurationFile() const {
  return root_ / "conf" / "fbb.conf";
}
fs::path FbbHost::dataDirectory() const { return root_ / "data"; }
fs::path FbbHost::serverDirectory() const { return root_ / "server"; }
fs::path FbbHost::pgDirectory() const { return root_ / "pg"; }
fs::path FbbHost::importFile() const {
  return dataDirectory() / "mail" / options_.importFileName;
}

fs::path FbbHost::importLock() const {
  // The lock lies beside the import file and differs only in extension: mail.in would give
  // mail.lck.
  return fs::path(importFile()).replace_extension(".lck");
}
fs::path FbbHost::whitePagesFile() const {
  return dataDirectory() / "wp" / "wp.sys";
}

fs::path FbbHost::messageFile(std::int64_t number) const {
  char name[32];
  // Message 1234 becomes mail/mail4/m_001234.mes: six digits with leading zeros, in the directory
  // named by the last digit.
  std::snprintf(name, sizeof name, "m_%06lld.mes",
                static_cast<long long>(number));
  return dataDirectory() / "mail" / ("mail" + std::to_string(number % 10)) /
         name;
}

void FbbHost::writeTree() {
  for (const char* directory : {"conf", "server", "pg", "filter", "tool"}) {
    makeDirectory(root_ / directory);
  }
  // Every data directory must exist, or xfbbd says "Directory ... not
  // found" and quits.
  for (const char* area : {"mail", "binmail"}) {
    for (int digit = 0; digit < 10; ++digit) {
      makeDirectory(dataDirectory() / area / ("mail" + std::to_string(digit)));
    }
  }
  for (const char* directory :
       {"wp", "log", "oldmail", "sat", "docs", "fbbdos/yapp"}) {
    makeDirectory(dataDirectory() / directory);
  }
  // The copy must come before the files written below, which replace packaged ones of the same
  // name; the other way round it would overwrite them.
  fs::copy(kPackagedConfiguration, root_ / "conf",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);

  // Every path is given: the built-in default, /var/ax25/fbb, does not
  // exist. fbb.conf is not read by a shell: the paths are written as they
  // are.
  const std::string data = dataDirectory().string();
  std::string configuration =
      "version = FBB7.0.11\n"
      "callsign = " +
      text(kBbsAddress) +
      "\n"
      "ssid = 0\n"
      "qraloc = IO91WM\n"
      "city = Testtown\n"
      "name = Tester\n"
      "sysop = " +
      text(kSysop) +
      "\n"
      "askinfo = NO\n"
      "config = " +
      (root_ / "conf").string() +
      "\n"
      "data = " +
      data +
      "\n"
      "messages = " +
      data +
      "/mail\n"
      "compressed = " +
      data +
      "/binmail\n"
      "fbbdos = *,*," +
      data +
      "/fbbdos,*,*,*,*,*\n"
      "yapp = " +
      data +
      "/fbbdos/yapp\n"
      "docs = " +
      data +
      "/docs\n"
      "import = " +
      importFile().string() +
      "\n"
      "pg = " +
      pgDirectory().string() +
      "\n"
      "fdir = " +
      (root_ / "filter").string() +
      "\n"
      "sdir = " +
      serverDirectory().string() +
      "\n"
      "tdir = " +
      (root_ / "tool").string() +
      "\n"
      "server = " +
      text(kImportServer) + " kick Imports mail now\n";
  // The test's own lines go after all the built-in ones, each ended by a newline.
  for (const std::string& line : options_.configuration) {
    configuration += line + "\n";
  }
  writeFile(configurationFile(), configuration);
  writePortFile();
  // No password for telnet users from 127.0.0.1.
  writeFile(root_ / "conf" / "passwd.sys",
            "password\n" + text(kSysop) + " 63 1023 secret\n127.0.0.1 +\n");
  // The packaged reject.sys holds every local bulletin. Lines of these
  // files are read 80 bytes at a time: comments stay short.
  writeFile(root_ / "conf" / "reject.sys", "#\n# no rules\n#\n");
  // This is the script the server line of fbb.conf names. It can do nothing, since
  // sendImportMessage only needs a server to address.
  writeServer("kick", "#!/bin/sh\nexit 0\n");
}

// One telnet port: an address in the address column makes the baud column
// the TCP port. With no port at all FBB never imports mail.
void FbbHost::writePortFile() const {
  // The port is the only part that varies. start calls this again after choosing another one, as
  // xfbbd learns its port from this file.
  writeFile(root_ / "conf" / "port.sys",
            " 1     1\n"
            " 1   9         127.0.0.1 " +
                std::to_string(telnetPort_) +
                "\n"
                " 0   0    0   0      0     0     0     0      00/01   ----  "
                "File-fwd.\n"
                " 1   4    1   0      250   2     1     10     00/60   TU    "
                "Telnet\n");
}

void FbbHost::writeProgram(const fs::path& path,
                           std::string_view script) const {
  writeFile(path, script);
  // Sets mode 0755, replacing whatever mode the file was created with, so that xfbbd can execute
  // the script.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
}

void FbbHost::writeServer(const std::string& name,
                          std::string_view script) const {
  writeProgram(serverDirectory() / name, script);
}

void FbbHost::writePg(const std::string& name, std::string_view script) const {
  writeProgram(pgDirectory() / name, script);
}

void FbbHost::linkServer(const std::string& name,
                         const fs::path& target) const {
  linkProgram(target, serverDirectory() / name);
}

void FbbHost::linkPg(const std::string& name, const fs::path& target) const {
  linkProgram(target, pgDirectory() / name);
}

// --- FbbHost: running xfbbd --------------------------------------------------

ProgramOptions FbbHost::xfbbdOptions() const {
  ProgramOptions options;
  options.directory = dataDirectory().string();
  options.environment = options_.environment;
  // Set after the test's environment is copied, so that a FBBCONF given there cannot lead xfbbd
  // away from this tree.
  options.environment["FBBCONF"] = configurationFile().string();
  options.outputLimit = kHostLogLimit;
  return options;
}

bool FbbHost::initialise() {
  ProgramOptions options = xfbbdOptions();
  for (int i = 0; i < kInitialisationAnswers; ++i) {
    // All answers are supplied beforehand, 32768 lines of two bytes or 65,536 bytes, so no
    // question waits for the test.
    options.standardInput += "Y\n";
  }
  options.outputLimit = kInitialisationOutputLimit;
  options.timeoutSeconds = 60;
  ProgramResult result = runProgram(kProgram, {"-v", "-i"}, options);
  initialisationLog_ = result.standardOutput + result.standardError;
  // Success is judged by the three data files being there, not by the exit code. The result is
  // remembered so that start does not repeat this run.
  initialised_ = fileExists(dataDirectory() / "dirmes.sys") &&
                 fileExists(dataDirectory() / "inf.sys") &&
                 fileExists(dataDirectory() / "etat.sys");
  return initialised_;
}

bool FbbHost::startOnce(Clock::time_point deadline) {
  // Assigning a new program destroys the one held before, which kills it if it still runs.
  xfbbd_ = std::make_unique<BackgroundProgram>(
      kProgram, std::vector<std::string>{"-v", "-n"}, xfbbdOptions());
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  // The ready text alone is not enough, because xfbbd also prints it when its telnet port could
  // not be bound.
  return xfbbd_->waitForError(kReadyText, 1, left) &&
         xfbbd_->standardError().find(kPortTakenText) == std::string::npos;
}

bool FbbHost::start(std::chrono::milliseconds timeout) {
  // One deadline is shared by all attempts. The first-run initialisation has its own limit of 60
  // seconds, but the time it takes is counted here too.
  auto deadline = Clock::now() + timeout;
  if (!initialised_ && !initialise()) return false;
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (startOnce(deadline)) return true;
    // Only a taken port is worth another attempt; any other failure would come back with the same
    // tree, so it ends the start at once.
    if (xfbbd_->standardError().find(kPortTakenText) == std::string::npos) {
      return false;
    }
    // Another program took the port between the choice and the start.
    stop(std::chrono::seconds(5));
    // The new port must be in port.sys before the next startOnce, and login reads the same member,
    // so both sides agree on it.
    telnetPort_ = freeLoopbackPort();
    writePortFile();
  }
  return false;
}

// Gives an empty result when nothing was ever started. The program object is kept afterwards, so
// log() still has its output.
ProgramResult FbbHost::stop(std::chrono::milliseconds timeout) {
  if (!xfbbd_) return {};
  xfbbd_->signal(SIGTERM);
  return xfbbd_->wait(timeout);
}

bool FbbHost::running() { return xfbbd_ && xfbbd_->running(); }

std::string FbbHost::log() {
  return xfbbd_ ? xfbbd_->standardError() : std::string();
}

// --- FbbHost: mail in
// ----------------------------------------------------------

bool FbbHost::queueMail(std::string_view text,
                        std::chrono::milliseconds timeout) {
  const fs::path lock = importLock();
  int fd = -1;
  bool locked = waitUntil(Clock::now() + timeout, [&] {
    // O_EXCL makes creation fail when the lock exists, so testing and taking it are one step and
    // two writers cannot both succeed.
    fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only EEXIST means that somebody else holds the lock and waiting may help. Any other error
    // ends the wait, and the check of fd below reports it.
    return fd >= 0 || errno != EEXIST;
  });
  if (!locked || fd < 0) return false;
  // The lock is the file's existence, not the open descriptor, so it still holds after this close.
  close(fd);
  bool appended = appendToFile(importFile(), text);
  // Removed even when the append failed; a lock left behind would make later calls wait until
  // their timeout.
  unlink(lock.c_str());
  return appended;
}

bool FbbHost::sendImportMessage(Clock::time_point deadline) {
  // Each step gets what remains of the one deadline, and zero instead of a negative time once it
  // has passed.
  auto left = [deadline] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - Clock::now()));
  };
  std::unique_ptr<FbbUser> user = login(kImportCall, nullptr, left());
  if (!user) return false;
  // The && chain stops at the first step with an empty reply. The body line "now" is sent without
  // awaiting a reply; the /EX after it ends the message and brings one.
  bool sent =
      !user->send("SP " + text(kImportServer), "title", left()).empty() &&
      !user->send("import", "/EX", left()).empty() &&
      user->session().sendLine("now") && !user->command("/EX", left()).empty();
  // The server runs when the user has gone.
  user->bye(left());
  return sent && user->session().closed();
}

bool FbbHost::importNow(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // Nothing is queued, so there is nothing to wait for and no login is made.
  if (!fileExists(importFile())) return true;
  if (!sendImportMessage(deadline)) return false;
  // The import file's disappearance is the sign that xfbbd took it. Use waitForMessagesTo to learn
  // that the messages can be read.
  return waitUntil(deadline, [&] { return !fileExists(importFile()); });
}

// Unlike importNow this sends no message to set the import off; it only watches for the file to
// go.
bool FbbHost::waitForImport(std::chrono::milliseconds timeout) {
  return waitUntil(Clock::now() + timeout,
                   [&] { return !fileExists(importFile()); });
}

// --- FbbHost: reading back
// -----------------------------------------------------

std::vector<FbbMessage> FbbHost::messages() const {
  std::vector<FbbMessage> messages;
  const std::string index = readIfThere(dataDirectory() / "dirmes.sys");
  std::string_view all = index;
  // The first record only holds the last message number.
  for (std::size_t at = fbb::kMessageRecordSize;
       at + fbb::kMessageRecordSize <= all.size();
       at += fbb::kMessageRecordSize) {
    std::string_view record = all.substr(at, fbb::kMessageRecordSize);
    // An unused record has no message behind it, so it is skipped before its number is used to
    // find a text file.
    if (fbb::byteAt(record, fbb::kMessageTypeOffset) == 0) continue;
    FbbMessage message = decodeMessage(record);
    message.body = readIfThere(messageFile(message.number));
    messages.push_back(std::move(message));
  }
  return messages;
}

std::vector<FbbMessage> FbbHost::messagesTo(std::string_view call) const {
  std::vector<FbbMessage> found;
  for (FbbMessage& message : messages()) {
    // Killed and archived messages keep their index records, so they are filtered out by status
    // here.
    if (message.to == call && message.status != 'K' && message.status != 'A') {
      found.push_back(std::move(message));
    }
  }
  return found;
}

std::vector<FbbMessage> FbbHost::waitForMessagesTo(
    std::string_view call, std::size_t count,
    std::chrono::milliseconds timeout) const {
  // Declared outside the polling so that the last look is returned even on a timeout. The caller
  // may thus get fewer than count, or more, as count is only a minimum.
  std::vector<FbbMessage> found;
  waitUntil(Clock::now() + timeout, [&] {
    found = messagesTo(call);
    // The text is written before the index record; both must be there.
    return found.size() >= count &&
           std::all_of(found.begin(), found.end(), [&](const FbbMessage& m) {
             return fileExists(messageFile(m.number));
           });
  });
  return found;
}

std::vector<FbbWhitePagesEntry> FbbHost::whitePages() const {
  const std::string bytes = readIfThere(whitePagesFile());
  // Stricter than the polling below: 500 bytes leave a remainder of 96 and throw, where
  // waitForWhitePages would pass over the partial record and look again.
  if (bytes.size() % fbb::kWhitePagesRecordSize != 0) {
    throw std::runtime_error(whitePagesFile().string() + " holds " +
                             std::to_string(bytes.size()) +
                             " bytes, not whole records");
  }
  return decodeWhitePagesFile(bytes);
}

bool FbbHost::waitForWhitePages(const std::vector<std::string>& calls,
                                std::chrono::milliseconds timeout) const {
  return waitUntil(Clock::now() + timeout, [&] {
    // The file is read afresh at each look, since xfbbd may have added or changed records since
    // the last one.
    std::vector<FbbWhitePagesEntry> entries =
        decodeWhitePagesFile(readIfThere(whitePagesFile()));
    // Each call needs at least one record, in any order; an empty list is satisfied at the first
    // look.
    return std::all_of(calls.begin(), calls.end(), [&](const std::string& c) {
      return std::any_of(
          entries.begin(), entries.end(),
          [&](const FbbWhitePagesEntry& e) { return e.callSign == c; });
    });
  });
}

// --- FbbHost: telnet users
// -----------------------------------------------------

std::unique_ptr<FbbUser> FbbHost::login(std::string_view call,
                                        std::string* greeting,
                                        std::chrono::milliseconds timeout) {
  TelnetSession session(telnetPort_, timeout);
  // The steps run in order and the call sign is sent only after its prompt. On failure the local
  // session goes out of scope with the return.
  if (!session.connected() ||
      session.readUntil("Callsign : ", timeout).empty() ||
      !session.sendLine(call)) {
    return nullptr;
  }
  std::string said = session.readUntil(FbbUser::kPrompt, timeout);
  if (said.empty()) return nullptr;
  // Written only after the prompt arrived, so a failed login leaves the caller's string as it was.
  if (greeting != nullptr) *greeting = said;
  return std::make_unique<FbbUser>(std::move(session));
}

}  // namespace korvan::testing
