// korvan --check after runs that failed, as the sysop meets it: the newest
// ERROR.LOG entries (at most five), each with what its number means and the
// file a run would open at that step with KORVAN.CFG as it is now.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "e2e/check_directory.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::hostText;
using testing::KorvanCheckTest;
using testing::ProgramResult;
using testing::readFile;
using testing::writeFile;

namespace fs = std::filesystem;

// A plain listing request, which succeeds in an unspoiled directory; "@U7" makes the reply file
// U7.OUT. The runs that must read the help file use the same line with " ?" added.
const std::string kRequest = "@U7 <Q1ABC> *AT";

// A missing log counts as good news: the line begins with "ok" and the exit code stays 0.
TEST_F(KorvanCheckTest, NoErrorLogIsSaidSo) {
  writeWorkingDirectory();
  ProgramResult result = dir_.korvanWithArguments({"--check"});
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  // The newline at each end of the text makes this a match of one whole line, so extra words
  // before or after it fail the test.
  EXPECT_NE(result.standardOutput.find(hostText(
                "\nok       ERROR.LOG: not there: no run here has logged a "
                "failure\n")),
            std::string::npos)
      << result.standardOutput;
}

// Unlike a missing log, a directory under that name gives exit code 1, since no later failure
// could be written there.
TEST_F(KorvanCheckTest, ADirectoryAsErrorLogIsAProblem) {
  writeWorkingDirectory();
  fs::create_directory(dir_.file("ERROR.LOG"));
  ProgramResult result = dir_.korvanWithArguments({"--check"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardOutput.find(
                hostText("\nPROBLEM  ERROR.LOG: is there but is no file: a "
                         "failed run cannot log its failure\n")),
            std::string::npos)
      << result.standardOutput;
}

// Each case spoils a working directory, lets one run fail and then checks with the spoiled files
// still in place. The file named for "now" is therefore the one the failed run met.
TEST_F(KorvanCheckTest, EachLoggedFailureSaysWhatItMeansAndWhichFileNow) {
  // Two of these joined by a backslash make 121 characters. With "COPY WP.DAT " (12) before and "
  // > KORVAN.TMP " (14) after, the command has 147, over the limit of 124.
  const std::string longName(60, 'L');
  // The check quotes a path as KORVAN.CFG has it, with a backslash, and then as the host opens it,
  // so only the "here" part takes this separator.
  const std::string separator = testing::hostFacts().pathSeparator;
  struct Case {
    const char* name;
    std::function<void(BbsDirectory&)> spoil;
    std::string request;
    std::string entry;  // the check's line for the newest entry
  } cases[] = {
      {"white pages in a missing directory",
       [](BbsDirectory& d) {
         d.writeConfiguration(".\\", "NODIR\\WP.DAT", "NODIR\\WP.DAT", "n");
       },
       kRequest,
       "note     ERROR.LOG entry 1 of 1: error 76 (Path not found): a "
       "directory on a file's path is missing; at that step a run now reads "
       "the white pages \"NODIR\\WP.DAT\" (here NODIR" +
           separator + "WP.DAT), or writes the reply file NAME.OUT in "},
      {"a help-file line over 32767 bytes",
       [](BbsDirectory& d) {
         // 40000 bytes before the first line end is over the 32767 limit. The request needs its "
         // ?", because only a help request reads this file.
         writeFile(d.file("KORVAN.REP"), std::string(40000, 'x') + "\r\n");
       },
       "@U7 <Q1ABC> *AT ?",
       "note     ERROR.LOG entry 1 of 1: error 14 (Out of string space): a "
       "text over 32767 bytes: a line of KORVAN.CFG or of the help file, or "
       "the request line; at that step a run now reads KORVAN.CFG in "},
      {"a working-copy command over 124 characters",
       [&](BbsDirectory& d) {
         d.writeConfiguration(".\\", "WP.DAT", longName + "\\" + longName, "n");
       },
       kRequest,
       "note     ERROR.LOG entry 1 of 1: error 5 (Illegal function call): a "
       "text or number out of range: the working copy's command is over 124 "
       "characters; at that step a run now copies \"WP.DAT\" (here WP.DAT) "
       "to \"" +
           longName + "\\" + longName + "\" (here " + longName + separator +
           longName + ")\n"},
      {"a directory where the reply file belongs",
       [](BbsDirectory& d) { fs::create_directory(d.file("U7.OUT")); },
       kRequest,
       "note     ERROR.LOG entry 1 of 1: error 75 (Path/File access error): "
       "access denied: a file this user may not read or write, or a "
       "directory where a file belongs; at that step a run now reads the "
       "white pages \"WP.DAT\" (here WP.DAT), or reads the help file "
       "\".\\KORVAN.REP\" (here ." +
           separator + "KORVAN.REP), or writes the reply file NAME.OUT in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would find two entries, and both "1 entry" and "entry 1 of 1"
    // would fail.
    fs::remove(dir_.file("ERROR.LOG"));
    // U7.OUT may be a reply or the directory made by the last case; remove_all takes either.
    fs::remove_all(dir_.file("U7.OUT"));
    // Must come before spoil, which changes only what its case needs and relies on the rest being
    // sound again.
    writeWorkingDirectory();
    c.spoil(dir_);
    // A failed run still exits with 0, so only the log's existence, asserted next, shows that the
    // case did fail.
    ASSERT_EQ(dir_.korvan(c.request).exitCode, 0);
    ASSERT_TRUE(testing::fileExists(dir_.file("ERROR.LOG")));
    ProgramResult result = dir_.korvanWithArguments({"--check"});
    EXPECT_NE(result.standardOutput.find(
                  hostText("\nnote     ERROR.LOG: 1 entry, newest first\n")),
              std::string::npos)
        << result.standardOutput;
    // Only the working-copy entry is matched to its line end; the others stop after "in ", before
    // the part that follows.
    EXPECT_NE(result.standardOutput.find(hostText(c.entry)), std::string::npos)
        << result.standardOutput;
  }
}

// Five runs fail with error 76 and a sixth with error 14, so entries 6 to 2 are shown and entry 1
// is left out.
TEST_F(KorvanCheckTest, OnlyTheNewestFiveEntriesAreShownNewestFirst) {
  writeWorkingDirectory();
  // Replaces the configuration just written; the rest of the working directory stays.
  dir_.writeConfiguration(".\\", "NODIR\\WP.DAT", "NODIR\\WP.DAT", "n");
  for (int i = 0; i < 5; ++i) ASSERT_EQ(dir_.korvan(kRequest).exitCode, 0);
  // The newest: a help request over a help-file line that is too long.
  writeFile(dir_.file("KORVAN.REP"), std::string(40000, 'x') + "\r\n");
  // Entry 6. The white pages still point into NODIR, yet this run logs error 14, which tells it
  // apart from the five before.
  ASSERT_EQ(dir_.korvan("@U7 <Q1ABC> *AT ?").exitCode, 0);
  // The check judges the configuration as it is now: fixed again.
  writeWorkingDirectory();
  ProgramResult result = dir_.korvanWithArguments({"--check"});
  // Old failures are notes, not problems: six entries leave the exit code at 0 once the directory
  // works again.
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  const std::string& out = result.standardOutput;
  std::size_t header =
      out.find(hostText("\nnote     ERROR.LOG: 6 entries; the newest 5 "
                        "follow, newest first\n"));
  std::size_t sixth =
      out.find(hostText("\nnote     ERROR.LOG entry 6 of 6: error 14"));
  // Entry 2 was logged while the path was NODIR\WP.DAT, but the file named is the WP.DAT of the
  // mended configuration.
  std::size_t second = out.find(hostText(
      "\nnote     ERROR.LOG entry 2 of 6: error 76 (Path not found): a "
      "directory on a file's path is missing; at that step a run now reads "
      "the white pages \"WP.DAT\" (here WP.DAT)"));
  // These three checks must stay beside the order checks: npos is the largest value, so a missing
  // entry 6 would still pass as coming after the header.
  EXPECT_NE(header, std::string::npos) << out;
  EXPECT_NE(sixth, std::string::npos) << out;
  EXPECT_NE(second, std::string::npos) << out;
  EXPECT_LT(header, sixth);
  EXPECT_LT(sixth, second) << "newest first";
  EXPECT_EQ(out.find("ERROR.LOG entry 1 of 6"), std::string::npos) << out;
  // The last match of the short text has to be the place where the full text was found, so entry 2
  // is not listed again further down.
  EXPECT_EQ(out.rfind(hostText("\nnote     ERROR.LOG entry 2 of 6")), second)
      << "the check ends with the oldest entry shown";
  // Starts after the line end that opens the match, whose length depends on the host. One newline
  // in the remainder means that nothing follows entry 2's line.
  std::string last = out.substr(second + hostText("\n").size());
  EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << last;
}

}  // namespace
}  // namespace korvan
