// korvan --check, --help and --version, run as a sysop runs them: in BBS
// directories with one mistake each, checking the one line that names the
// mistake, the exit code, and that nothing in the directory changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/version.h"
#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "e2e/check_directory.h"
#include "e2e/running_callbook.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::hostText;
using testing::KorvanCheckTest;
using testing::ProgramResult;
using testing::RunningCallbook;
using testing::snapshot;
using testing::writeFile;

namespace fs = std::filesystem;

// This is the counterpart of the mistakes below: the directory they start from must itself give no
// finding, or their exit code 1 would prove nothing.
TEST_F(KorvanCheckTest, AWorkingDirectoryHasNoProblemAndExitsZero) {
  writeWorkingDirectory();
  ProgramResult result = dir_.korvanWithArguments({"--check"});
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  EXPECT_EQ(result.standardOutput.find("PROBLEM"), std::string::npos)
      << result.standardOutput;
  // The white-pages line shows how the counts relate: of 3 records, record 1 is left out, and of
  // the two that remain one has a status of 33 or below.
  for (const char* line : {
           "ok       KORVAN.CFG line ends: CR LF\n",
           "ok       line 1, home directory: \".\\\"\n",
           "ok       line 4, sysop note: \"sysop note\"\n",
           "ok       white-pages records: 3 records of 272 bytes (record 1 is "
           "never listed), 1 of records 2 on current (status 33 or below)\n",
           "ok       SAMAPI: not set: the callbook is asked under multiplex id "
           "99h\n",
       }) {
    EXPECT_NE(result.standardOutput.find(hostText(line)), std::string::npos)
        << line << "in\n"
        << result.standardOutput;
  }
  EXPECT_EQ(result.standardError, "");
}

// How to mend LF line ends is told with the host's tools: unix2dos on a
// POSIX host, an editor on Windows, which has no unix2dos.
TEST_F(KorvanCheckTest, TheLineEndsAdviceFitsTheHost) {
  writeWorkingDirectory();
  writeFile(dir_.file("KORVAN.CFG"), ".\\\nWP.DAT\nWP.DAT\nnote\n");
  ProgramResult result = dir_.korvanWithArguments({"--check"});
  EXPECT_EQ(result.exitCode, 1);
  bool windows = testing::hostFacts().pathSeparator == "\\";
  EXPECT_EQ(result.standardOutput.find("unix2dos") == std::string::npos,
            windows)
      << result.standardOutput;
  EXPECT_EQ(
      result.standardOutput.find("as Notepad writes them") == std::string::npos,
      !windows)
      << result.standardOutput;
}

TEST_F(KorvanCheckTest, EachMistakeGivesItsLineAndExitOne) {
  // Two of these names and a backslash make a path of 121 characters. With the 12 of "COPY WP.DAT
  // " before it and the 14 of " > KORVAN.TMP " after it, the command has the 147 characters that
  // the last case expects, over the limit of 124.
  const std::string longName(60, 'L');
  struct Case {
    const char* name;
    // Runs on a freshly written working directory and brings in the single mistake of its case.
    std::function<void(BbsDirectory&)> spoil;
    std::string line;  // the start of the line that names the mistake
  } cases[] = {
      {"LF-only KORVAN.CFG",
       [](BbsDirectory& d) {
         // The text has four lines but no CR, so a reader that ends lines at CR finds only one.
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
       "PROBLEM  white-pages file \"NODIR\\WP.DAT\" (here NODIR" +
           testing::hostFacts().pathSeparator +
           "WP.DAT): its directory NODIR does not exist"},
      {"white-pages file missing",
       [](BbsDirectory& d) { fs::remove(d.file("WP.DAT")); },
       "PROBLEM  white-pages file \"WP.DAT\" (here WP.DAT): not there: a run "
       "creates it empty, and every listing says Found 0"},
      {"directory as the white-pages file",
       [](BbsDirectory& d) {
         // The file has to go first, since a directory cannot be created under a name that is
         // taken.
         fs::remove(d.file("WP.DAT"));
         fs::create_directory(d.file("WP.DAT"));
       },
       "PROBLEM  white-pages file \"WP.DAT\" (here WP.DAT): is a directory"},
      {"home line without its separator",
       [](BbsDirectory& d) {
         // The help file's name is joined to the home line as it stands, so "." and "KORVAN.REP"
         // become ".KORVAN.REP".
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.file("korvan"));
    // One case leaves a directory under this name, so remove_all clears either kind before the
    // working file is written again. It is no error if nothing is there.
    fs::remove_all(dir_.file("WP.DAT"));
    writeWorkingDirectory();
    c.spoil(dir_);
    // Taken after spoil, so that the mistake itself does not count as a change made by the check.
    std::map<std::string, std::string> before = snapshot(dir_.path());
    ProgramResult result = dir_.korvanWithArguments({"--check"});
    EXPECT_EQ(result.exitCode, 1);
    // The line end in front ties the text to the start of a line. The case holds only the
    // beginning of that line, so what follows it is left open.
    EXPECT_NE(result.standardOutput.find(hostText("\n" + c.line)),
              std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(snapshot(dir_.path()), before) << "the check changed something";
  }
}

TEST_F(KorvanCheckTest, HelpAndVersionOnlyAsTheWholeCommandLine) {
  ProgramResult help = dir_.korvanWithArguments({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // With a start position of 0, rfind can match only at the very beginning, so this asks whether
  // the output starts with the usage text.
  EXPECT_EQ(help.standardOutput.rfind("usage: korvan REQUEST-LINE", 0), 0u);
  ProgramResult version = dir_.korvanWithArguments({"--version"});
  // The whole output is compared, so a further line would fail the test. KORVAN_VERSION is a
  // string literal that the compiler joins to its neighbours.
  EXPECT_EQ(version.standardOutput, hostText("korvan " KORVAN_VERSION "\n"));
  // With anything more it is a request line again: "@" gives the reply
  // file's name, and with no "*" the run ends quietly, deleting a stale one.
  writeFile(dir_.file("LO.OUT"), "stale");
  ProgramResult request = dir_.korvanWithArguments({"--version", "@"});
  EXPECT_EQ(request.exitCode, 0);
  EXPECT_EQ(request.standardOutput, "");
  EXPECT_FALSE(testing::fileExists(dir_.file("LO.OUT")));
}

// A running callbook (its socket on POSIX, its pipe on Windows) is found
// answering and asked for the call sign's name. The test serves a
// multiplex id of its own (SAMAPI): a Windows pipe is the user's,
// machine-wide.
TEST_F(KorvanCheckTest, ARunningCallbookAnswersAndNamesTheCall) {
  writeWorkingDirectory();
  writeFile(dir_.file("callbook.txt"), "Q1ABC ALMA\n");
  // The id is set for korvan's runs and given to the callbook as well. If the two differed, the
  // check would ask where nobody serves.
  dir_.environment["SAMAPI"] = "&HA6";
  // The callbook must still be serving when the check runs, so it stays in scope to the end of the
  // test.
  RunningCallbook callbook(dir_, "&HA6");
  ASSERT_TRUE(callbook.serving()) << callbook.standardError();
  // An ordinary lookup comes first. Once it has delivered the name, a failure further down lies
  // with the check and not with the callbook or its data.
  ASSERT_TRUE(testing::korvanGetsTheName(dir_, "Q1ABC", "Alma"))
      << callbook.standardError();
  // The call is given in lower case and the file holds ALMA, yet the line expected below has
  // "Q1ABC" and "Alma", so the case of both is tested too.
  ProgramResult result = dir_.korvanWithArguments({"--check", "q1abc"});
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  EXPECT_NE(result.standardOutput.find("mux-A6: a resident callbook answers"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_NE(result.standardOutput.find(
                hostText("ok       callbook name for \"Q1ABC\": \"Alma\"\n")),
            std::string::npos)
      << result.standardOutput;
}

}  // namespace
}  // namespace korvan
