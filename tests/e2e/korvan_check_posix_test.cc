// korvan --check on a POSIX host: what owners and modes decide (the
// callbook's socket directory, a help file the BBS user cannot read).
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/check_directory.h"
#include "support/background_program.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::BackgroundProgram;
using testing::builtProgram;
using testing::KorvanCheckTest;
using testing::ProgramResult;
using testing::runningAsRoot;
using testing::runProgram;
using testing::snapshot;
using testing::writeFile;

namespace fs = std::filesystem;

// Write permission for others is enough to refuse the directory, even though this user owns it.
TEST_F(KorvanCheckTest, ACallbookSocketDirectoryOpenToAllIsAProblem) {
  writeWorkingDirectory();
  fs::create_directory(dir_.file("korvan"));
  // Set by chmod because the umask would take bits from the mode given at creation, and the
  // expected line quotes 0777 exactly.
  chmod(dir_.file("korvan").c_str(), 0777);
  // Taken after the setup and before the check, so that any difference comes from the check.
  std::map<std::string, std::string> before = snapshot(dir_.path());
  ProgramResult result = dir_.korvanWithArguments({"--check"});
  EXPECT_EQ(result.exitCode, 1);
  // The test process made the directory, so the owner named is its own effective uid. The socket
  // is mux-99 as SAMAPI is not set here.
  EXPECT_NE(
      result.standardOutput.find(
          "\nPROBLEM  callbook " + dir_.file("korvan") +
          "/mux-99: korvan will not use directory " + dir_.file("korvan") +
          ", owner uid " + std::to_string(geteuid()) +
          ", mode 0777: others may write to it (mode 0777)"),
      std::string::npos)
      << result.standardOutput;
  EXPECT_EQ(snapshot(dir_.path()), before) << "the check changed something";
}

TEST_F(KorvanCheckTest, ACallbookDirectoryOfAnotherUserIsAProblem) {
  if (!runningAsRoot()) GTEST_SKIP() << "giving a directory away needs root";
  writeWorkingDirectory();
  fs::create_directory(dir_.file("korvan"));
  // Asserted, since with the owner unchanged the check would have nothing to report. The "uid 0"
  // expected below holds because the test is skipped for other users.
  ASSERT_EQ(chown(dir_.file("korvan").c_str(), 65534, 65534), 0);
  ProgramResult result = dir_.korvanWithArguments({"--check"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardOutput.find(
                "it belongs to uid 65534, not to this user (uid 0); replies "
                "use the call sign\n"),
            std::string::npos)
      << result.standardOutput;
}

// Files the BBS user cannot read, as that user: as root the check runs as
// nobody, who can read everything else. Each finding comes once.
// This process's user: its name, and as the check describes it.
std::pair<std::string, std::string> ownUser() {
  // The effective uid, as that is the one file permissions are judged by.
  uid_t uid = geteuid();
  passwd* entry = getpwuid(uid);
  std::string number = std::to_string(uid);
  // A uid need not have a passwd entry, as in some containers; uid 1234 then gives "1234" and "uid
  // 1234".
  if (entry == nullptr) return {number, "uid " + number};
  return {entry->pw_name,
          std::string(entry->pw_name) + " (uid " + number + ")"};
}

TEST_F(KorvanCheckTest, AnUnreadableFileIsAProblemSaidOnce) {
  // The user the check runs as: root's rights would read every file.
  const std::string user = runningAsRoot() ? "nobody" : ownUser().first;
  // The name and number must agree with the uid given to setpriv below.
  const std::string described =
      runningAsRoot() ? "nobody (uid 65534)" : ownUser().second;
  struct Case {
    const char* file;
    std::string line;
  } cases[] = {
      {"KORVAN.REP",
       "PROBLEM  help file \".\\KORVAN.REP\" (here ./KORVAN.REP): "
       "cannot be read by " +
           described +
           ": every help request ends in error 75 (Path/File access error); "
           "as root: chown " +
           user + " ./KORVAN.REP\n"},
      {"KORVAN.CFG",
       "PROBLEM  KORVAN.CFG: cannot be read: error 75 (Path/File access "
       "error); as root: chown " +
           user + " KORVAN.CFG\n"},
  };
  // An ordinary user runs korvan directly; root runs it through setpriv, which gives up root's
  // rights first.
  std::string program = builtProgram("korvan");
  std::vector<std::string> command = {"--check"};
  if (runningAsRoot()) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv";
    program = "/usr/bin/setpriv";
    // The supplementary groups are dropped too, or one of root's groups could still grant access.
    command = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    // korvan's own command line follows the options, so setpriv starts it as uid 65534.
    for (const std::string& word :
         testing::commandLine(builtProgram("korvan"), {"--check"})) {
      command.push_back(word);
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeWorkingDirectory();
    // The other uid must be able to enter the directory, or every file in it would be out of reach
    // and not just the one under test.
    chmod(dir_.path().c_str(), 0755);
    // Root owns the file, so 0600 already shuts out nobody. An ordinary user is the owner, and
    // only mode 0 stops the owner from reading.
    chmod(dir_.file(c.file).c_str(), runningAsRoot() ? 0600 : 0);
    ProgramResult result = runProgram(program, command, dir_.options());
    EXPECT_EQ(result.exitCode, 1);
    std::size_t first = result.standardOutput.find(c.line);
    EXPECT_NE(first, std::string::npos) << result.standardOutput;
    // The second search starts one character after the first match. If there was no match, npos +
    // 1 wraps to 0 and only the check above fails.
    EXPECT_EQ(result.standardOutput.find(c.line, first + 1), std::string::npos)
        << "said twice:\n"
        << result.standardOutput;
    // Makes the file writable again for the next round's writeWorkingDirectory, and readable so
    // that each round has one fault.
    chmod(dir_.file(c.file).c_str(), 0644);
  }
}

}  // namespace
}  // namespace korvan
