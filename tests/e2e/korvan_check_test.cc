// korvan --check, --help and --version, run as a sysop runs them: in BBS
// directories with one mistake each, checking the one line that names the
// mistake, the exit code, and that nothing in the directory changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/version.h"
#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/background_program.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::BackgroundProgram;
using testing::BbsDirectory;
using testing::builtProgram;
using testing::kCrLf;
using testing::ProgramResult;
using testing::readFile;
using testing::runningAsRoot;
using testing::runProgram;
using testing::writeFile;

namespace fs = std::filesystem;

// Every entry below a directory with its kind, size, mode and contents: a
// check that changes anything changes this.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(root)) {
    struct stat info;
    lstat(entry.path().c_str(), &info);
    std::string facts = std::to_string(info.st_mode) + " " +
                        std::to_string(info.st_uid) + " " +
                        std::to_string(info.st_mtim.tv_nsec) + " " +
                        std::to_string(info.st_mtim.tv_sec);
    if (entry.is_regular_file()) facts += " " + readFile(entry.path());
    entries[fs::relative(entry.path(), root).string()] = facts;
  }
  return entries;
}

class KorvanCheckTest : public ::testing::Test {
 protected:
  // A BBS directory a run works in: CR LF files, a white-pages file of two
  // records after the header, the help file.
  void writeWorkingDirectory() {
    dir_.writeConfiguration(".\\", "WP.DAT", "WP.DAT", "sysop note");
    writeFile(dir_.file("KORVAN.REP"), "Help line" + kCrLf);
    writeFile(dir_.file("WP.DAT"),
              testing::whitePagesFile(
                  {{'U', 0, "Q1ABC", "Q1BBS"}, {'U', 40, "Q2ABC", "Q1BBS"}}));
  }

  BbsDirectory dir_;
};

TEST_F(KorvanCheckTest, AWorkingDirectoryHasNoProblemAndExitsZero) {
  writeWorkingDirectory();
  ProgramResult result = dir_.korvanWithArguments({"--check"});
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  EXPECT_EQ(result.standardOutput.find("PROBLEM"), std::string::npos)
      << result.standardOutput;
  for (const char* line : {
           "ok       KORVAN.CFG line ends: CR LF\n",
           "ok       line 1, home directory: \".\\\"\n",
           "ok       line 4, sysop note: \"sysop note\"\n",
           "ok       white-pages records: 3 records of 272 bytes (record 1 is "
           "never listed), 1 of records 2 on current (status 33 or below)\n",
           "ok       SAMAPI: not set: the callbook is asked under multiplex id "
           "99h\n",
       }) {
    EXPECT_NE(result.standardOutput.find(line), std::string::npos)
        << line << "in\n"
        << result.standardOutput;
  }
  EXPECT_EQ(result.standardError, "");
}

TEST_F(KorvanCheckTest, EachMistakeGivesItsLineAndExitOne) {
  const std::string longName(60, 'L');
  struct Case {
    const char* name;
    std::function<void(BbsDirectory&)> spoil;
    std::string line;  // the start of the line that names the mistake
  } cases[] = {
      {"LF-only KORVAN.CFG",
       [](BbsDirectory& d) {
         writeFile(d.file("KORVAN.CFG"), ".\\\nWP.DAT\nWP.DAT\nnote\n");
       },
       "PROBLEM  KORVAN.CFG line ends: LF only: korvan reads lines ended by "
       "CR, so the whole file reads as its line 1"},
      {"no KORVAN.CFG",
       [](BbsDirectory& d) { fs::remove(d.file("KORVAN.CFG")); },
       "PROBLEM  KORVAN.CFG: not found here"},
      {"missing white-pages directory",
       [](BbsDirectory& d) {
         d.writeConfiguration(".\\", "NODIR\\WP.DAT", "NODIR\\WP.DAT", "n");
       },
       "PROBLEM  white-pages file \"NODIR\\WP.DAT\" (here NODIR/WP.DAT): its "
       "directory NODIR does not exist"},
      {"white-pages file missing",
       [](BbsDirectory& d) { fs::remove(d.file("WP.DAT")); },
       "PROBLEM  white-pages file \"WP.DAT\" (here WP.DAT): not there: a run "
       "creates it empty, and every listing says Found 0"},
      {"directory as the white-pages file",
       [](BbsDirectory& d) {
         fs::remove(d.file("WP.DAT"));
         fs::create_directory(d.file("WP.DAT"));
       },
       "PROBLEM  white-pages file \"WP.DAT\" (here WP.DAT): is a directory"},
      {"home line without its separator",
       [](BbsDirectory& d) {
         d.writeConfiguration(".", "WP.DAT", "WP.DAT", "n");
       },
       "PROBLEM  home directory: \".\" does not end with \\ or /, so the "
       "help file is looked for as \".KORVAN.REP\""},
      {"copy command over 124 characters",
       [&](BbsDirectory& d) {
         d.writeConfiguration(".\\", "WP.DAT", longName + "\\" + longName, "n");
       },
       "PROBLEM  copy command: \"COPY WP.DAT " + longName + "\\" + longName +
           " > KORVAN.TMP \" is 147 characters, more than 124: every "
           "request ends in error 5 (Illegal function call)"},
      {"callbook socket directory open to all",
       [](BbsDirectory& d) {
         fs::create_directory(d.file("korvan"));
         chmod(d.file("korvan").c_str(), 0777);
       },
       "PROBLEM  callbook " + dir_.file("korvan") +
           "/mux-99: korvan will not use directory " + dir_.file("korvan") +
           ", owner uid " + std::to_string(geteuid()) +
           ", mode 0777: others may write to it (mode 0777)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.file("korvan"));
    fs::remove_all(dir_.file("WP.DAT"));
    writeWorkingDirectory();
    c.spoil(dir_);
    std::map<std::string, std::string> before = snapshot(dir_.path());
    ProgramResult result = dir_.korvanWithArguments({"--check"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardOutput.find("\n" + c.line), std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(snapshot(dir_.path()), before) << "the check changed something";
  }
}

TEST_F(KorvanCheckTest, ACallbookDirectoryOfAnotherUserIsAProblem) {
  if (!runningAsRoot()) GTEST_SKIP() << "giving a directory away needs root";
  writeWorkingDirectory();
  fs::create_directory(dir_.file("korvan"));
  ASSERT_EQ(chown(dir_.file("korvan").c_str(), 65534, 65534), 0);
  ProgramResult result = dir_.korvanWithArguments({"--check"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardOutput.find(
                "it belongs to uid 65534, not to this user (uid 0); replies "
                "use the call sign\n"),
            std::string::npos)
      << result.standardOutput;
}

// An unreadable help file, as the BBS user who cannot read it: as root the
// check runs as nobody, who can read everything else.
TEST_F(KorvanCheckTest, AnUnreadableHelpFileIsAProblem) {
  writeWorkingDirectory();
  chmod(dir_.file("KORVAN.REP").c_str(), 0600);
  std::vector<std::string> command = {builtProgram("korvan"), "--check"};
  std::string program = builtProgram("korvan");
  if (runningAsRoot()) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv";
    chmod(dir_.path().c_str(), 0755);
    program = "/usr/bin/setpriv";
    command = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const std::string& word :
         testing::commandLine(builtProgram("korvan"), {"--check"})) {
      command.push_back(word);
    }
  } else {
    chmod(dir_.file("KORVAN.REP").c_str(), 0);
    command.erase(command.begin());
  }
  ProgramResult result = runProgram(program, command, dir_.options());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardOutput.find(
                "PROBLEM  help file \".\\KORVAN.REP\" (here ./KORVAN.REP): "
                "cannot be read by this user: every help request ends in "
                "error 75 (Path/File access error)\n"),
            std::string::npos)
      << result.standardOutput;
}

TEST_F(KorvanCheckTest, ARunningCallbookAnswersAndNamesTheCall) {
  writeWorkingDirectory();
  writeFile(dir_.file("callbook.txt"), "Q1ABC ALMA\n");
  BackgroundProgram callbook(builtProgram("korvan-callbook"),
                             {"--db", "callbook.txt"}, dir_.options());
  ASSERT_TRUE(callbook.waitForError("serving")) << callbook.standardError();
  ProgramResult result = dir_.korvanWithArguments({"--check", "q1abc"});
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  EXPECT_NE(result.standardOutput.find("/mux-99: a resident callbook answers"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_NE(result.standardOutput.find(
                "ok       callbook name for \"Q1ABC\": \"Alma\"\n"),
            std::string::npos)
      << result.standardOutput;
}

TEST_F(KorvanCheckTest, HelpAndVersionOnlyAsTheWholeCommandLine) {
  ProgramResult help = dir_.korvanWithArguments({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.standardOutput.rfind("usage: korvan REQUEST-LINE", 0), 0u);
  ProgramResult version = dir_.korvanWithArguments({"--version"});
  EXPECT_EQ(version.standardOutput, "korvan " KORVAN_VERSION "\n");
  // With anything more it is a request line again: "@" gives the reply
  // file's name, and with no "*" the run ends quietly, deleting a stale one.
  writeFile(dir_.file("LO.OUT"), "stale");
  ProgramResult request = dir_.korvanWithArguments({"--version", "@"});
  EXPECT_EQ(request.exitCode, 0);
  EXPECT_EQ(request.standardOutput, "");
  EXPECT_FALSE(testing::fileExists(dir_.file("LO.OUT")));
}

}  // namespace
}  // namespace korvan
