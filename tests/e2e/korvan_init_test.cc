// korvan --init DIR as a new sysop runs it: the directory it makes passes
// korvan --check and answers requests at once; a directory that already
// holds one of its files is left as it was; and only the whole command line
// counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/bbs_files.h"
#include "e2e/check_directory.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::builtProgram;
using testing::kCrLf;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::snapshot;
using testing::TempDir;
using testing::writeFile;

namespace fs = std::filesystem;

// Read from the source tree when the test runs, through the path compiled in, so an edit to the
// sample needs no edit here.
const std::string kSampleHelp =
    std::string(KORVAN_SOURCE_DIR) + "/examples/bbs/KORVAN.REP";

// The framework builds a new fixture for each test, so no test sees the directories another has
// made.
class KorvanInitTest : public ::testing::Test {
 protected:
  // Each element of arguments is passed as an argument of its own, and the run starts in the given
  // directory. The --check and request runs name no BBS directory, so they must start inside the
  // one that --init made.
  ProgramResult korvan(const std::vector<std::string>& arguments,
                       const fs::path& where) const {
    ProgramOptions options;
    options.directory = where.string();
    return runProgram(builtProgram("korvan"), arguments, options);
  }

  TempDir scratch_;
};

TEST_F(KorvanInitTest, MadeDirectoryPassesTheCheckAndAnswers) {
  // Both passes must succeed: "new" is not there before the run, "empty" is there but holds
  // nothing, which is no reason to refuse.
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an empty directory" : "a new directory");
    fs::path bbs = scratch_.path() / (existing ? "empty" : "new");
    if (existing) fs::create_directory(bbs);
    ProgramResult init = korvan({"--init", bbs.string()}, scratch_.path());
    ASSERT_EQ(init.exitCode, 0) << init.standardError;
    EXPECT_NE(init.standardOutput.find("Made the BBS directory"),
              std::string::npos)
        << init.standardOutput;

    // Read before any request is run, so the bytes compared here and below are those --init itself
    // wrote.
    std::string configuration = readFile(bbs / "KORVAN.CFG");
    EXPECT_EQ(configuration,
              testing::configuration(
                  ".\\", "WP.DAT", "WP.DAT",
                  "Questions about this service: write to the sysop"));
    EXPECT_EQ(readFile(bbs / "KORVAN.REP"), readFile(kSampleHelp))
        << "the sample help file, from its one source";
    // The white pages are made but hold no record, so the check has something to warn of. That is
    // why the test asks below for exit code 0 and no PROBLEM, not for an output without warnings.
    EXPECT_EQ(readFile(bbs / "WP.DAT"), "");

    ProgramResult check = korvan({"--check"}, bbs);
    EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
    EXPECT_EQ(check.standardOutput.find("PROBLEM"), std::string::npos)
        << check.standardOutput;

    // With no records the listing is the reply for an empty list, then the configuration's note as
    // the last line.
    ASSERT_EQ(korvan({"@U7 <Q1ABC> *AT"}, bbs).exitCode, 0);
    EXPECT_EQ(readFile(bbs / "U7.OUT"),
              testing::listingReply({}, "Q1ABC", "AT") +
                  "Questions about this service: write to the sysop" + kCrLf);
    // This request uses the same reply file. Comparing the whole file also shows that the second
    // reply replaced the first and was not added to it.
    ASSERT_EQ(korvan({"@U7 <Q1ABC> *AT ?"}, bbs).exitCode, 0);
    EXPECT_EQ(readFile(bbs / "U7.OUT"),
              readFile(kSampleHelp) + std::string(signatureLine()) + kCrLf);
  }
}

// The message's import is one the host's sysop can type as it stands: on
// Windows for BPQ32 (FBB's and LinBPQ's files are not there), its paths in
// double quotes with \; on a POSIX host for FBB's package, as before.
TEST_F(KorvanInitTest, TheHintsImportCanBeTypedOnThisHost) {
  fs::path bbs = scratch_.path() / "new";
  ProgramResult init = korvan({"--init", bbs.string()}, scratch_.path());
  ASSERT_EQ(init.exitCode, 0) << init.standardError;
  const std::string made = "Made the BBS directory ";
  // A search backwards from position 0 can match only at the start, so the length of this text is
  // where the directory begins in the output.
  ASSERT_EQ(init.standardOutput.rfind(made, 0), 0u) << init.standardOutput;
  // The directory is taken as the program printed it, up to the colon that ends it. The search
  // starts two characters into the path to pass over a drive's colon: the text before is 23
  // characters, so in C:\new the drive's colon is at 24 and the search begins at 25.
  std::string directory = init.standardOutput.substr(
      made.size(),
      init.standardOutput.find(':', made.size() + 2) - made.size());
  std::string import =
      testing::hostFacts().pathSeparator == "\\"
          ? "  korvan-wp import --from bpq -o \"" + directory +
                "\\WP.DAT\" \"%APPDATA%\\BPQ32\\BPQMailChat\\WP.cfg\""
          : "  korvan-wp import --from fbb -o " + directory +
                "/WP.DAT /var/ax25/fbb/wp/wp.sys";
  // The line end is part of what is sought, so nothing may follow the command on its line.
  EXPECT_NE(init.standardOutput.find(testing::hostText(import + "\n")),
            std::string::npos)
      << init.standardOutput;
}

// With --host, KORVAN.REP tells that host's users the one way they reach
// Korvan there (no PG where users do not use it, no message to KORVAN where
// korvan-mail does not run), the message names the host's import, and the
// directory answers as without it.
TEST_F(KorvanInitTest, HostsSampleHelpTellsItsUsersTheirWayAndNoOther) {
  struct Case {
    const char* host;
    // Not always the host's own name: bpq32 uses the sample of bpq.
    const char* sample;  // below examples/hosts
    const char* import;  // in the message
    std::vector<std::string> told;
    // Sought as exact text, case included. "message to KORVAN" is also part of "private message to
    // KORVAN", so it rules out both wordings.
    std::vector<std::string> untold;
  } cases[] = {
      {"fbb",
       "fbb",
       "korvan-wp import --from fbb -o ",
       {"private message to KORVAN"},
       {"PG KORVAN", "leave Korvan"}},
      {"bpq",
       "bpq",
       "korvan-wp import --from bpq -o ",
       {"at the node", "leave Korvan"},
       {"PG KORVAN", "message to KORVAN"}},
      {"bpq32",
       "bpq",
       "korvan-wp import --from bpq -o ",
       {"at the node", "leave Korvan"},
       {"PG KORVAN", "message to KORVAN"}},
      {"jnos",
       "jnos",
       "korvan-wp import --from jnos -o ",
       {"from the mailbox", "wait for its first line", "leave Korvan"},
       {"PG KORVAN", "message to KORVAN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    fs::path bbs = scratch_.path() / c.host;
    ProgramResult init =
        korvan({"--init", bbs.string(), "--host", c.host}, scratch_.path());
    ASSERT_EQ(init.exitCode, 0) << init.standardError;
    EXPECT_NE(init.standardOutput.find(c.import), std::string::npos)
        << init.standardOutput;
    std::string sample = readFile(fs::path(KORVAN_SOURCE_DIR) / "examples" /
                                  "hosts" / c.sample / "KORVAN.REP");
    // Once the two are equal, what is found in the sample below holds for the installed file too.
    EXPECT_EQ(readFile(bbs / "KORVAN.REP"), sample);
    for (const std::string& text : c.told) {
      EXPECT_NE(sample.find(text), std::string::npos) << text;
    }
    for (const std::string& text : c.untold) {
      EXPECT_EQ(sample.find(text), std::string::npos) << text;
    }
    // Compares the place of the first line feed with that of the first CR LF. For "Hi\r\n" they
    // are 3 and 2 + 1; a bare line feed ahead of the first CR LF would make them differ.
    EXPECT_EQ(sample.find("\n"), sample.find("\r\n") + 1) << "CR LF lines";
    ASSERT_EQ(korvan({"@U7 <Q1ABC> *AT ?"}, bbs).exitCode, 0);
    EXPECT_EQ(readFile(bbs / "U7.OUT"),
              sample + std::string(signatureLine()) + kCrLf);
    ProgramResult check = korvan({"--check"}, bbs);
    EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
  }
}

TEST_F(KorvanInitTest, RefusesAHostItDoesNotKnowAndMakesNothing) {
  fs::path bbs = scratch_.path() / "bbs";
  ProgramResult init =
      korvan({"--init", bbs.string(), "--host", "linfbb"}, scratch_.path());
  EXPECT_EQ(init.exitCode, 1);
  EXPECT_EQ(init.standardError,
            "korvan --init: --host takes fbb, bpq, bpq32 or jnos, not "
            "linfbb" +
                testing::hostFacts().textLineEnd);
  // The host's name has to be judged before the directory is made, or a refused run would leave an
  // empty one behind.
  EXPECT_FALSE(fs::exists(bbs));
}

TEST_F(KorvanInitTest, RefusesAndChangesNothingWhereAFileIsInTheWay) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    // The directory comes before this text, in the form the program gives it, so only the start
    // and the end of the message are compared.
    std::string said;  // the end of the message on standard error
  } cases[] = {
      {"a KORVAN.CFG",
       [](const fs::path& d) { writeFile(d / "KORVAN.CFG", "mine\r\n"); },
       " already holds KORVAN.CFG: nothing changed\n"},
      {"a help file in lower case",
       [](const fs::path& d) { writeFile(d / "korvan.rep", "mine\r\n"); },
       " already holds KORVAN.REP: nothing changed\n"},
      {"the white pages and a directory named KORVAN.CFG",
       [](const fs::path& d) {
         // A directory counts as in the way just as a file does, and the message must name both
         // entries, not stop at the first.
         fs::create_directory(d / "KORVAN.CFG");
         writeFile(d / "WP.DAT", std::string(544, 'x'));
       },
       " already holds KORVAN.CFG, WP.DAT: nothing changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path bbs = scratch_.path() / "bbs";
    // The cases share one path, so what the last one planted must go first or it would be named in
    // this one's message.
    fs::remove_all(bbs);
    fs::create_directory(bbs);
    // A file that is none of Korvan's: it must not appear in the message and must still be there
    // afterwards.
    writeFile(bbs / "other.txt", "the host's");
    c.prepare(bbs);
    // Taken after prepare, and of the whole scratch directory, so that something made beside the
    // BBS directory would show as well.
    std::map<std::string, std::string> before = snapshot(scratch_.path());
    ProgramResult init = korvan({"--init", bbs.string()}, scratch_.path());
    EXPECT_EQ(init.exitCode, 1);
    EXPECT_EQ(init.standardOutput, "");
    EXPECT_TRUE(init.standardError.starts_with("korvan --init: "))
        << init.standardError;
    EXPECT_TRUE(init.standardError.ends_with(testing::hostText(c.said)))
        << init.standardError;
    EXPECT_EQ(snapshot(scratch_.path()), before) << "init changed something";
  }
}

// The second case lacks the parent directory too: --init does not make the missing levels above
// the one it is given.
TEST_F(KorvanInitTest, RefusesWhatIsNoDirectoryItCanMake) {
  writeFile(scratch_.path() / "afile", "x");
  struct Case {
    std::string directory;
    const char* said;
  } cases[] = {
      {(scratch_.path() / "afile").string(), "is there and is not a directory"},
      {(scratch_.path() / "missing" / "bbs").string(), "cannot make "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    std::map<std::string, std::string> before = snapshot(scratch_.path());
    ProgramResult init = korvan({"--init", c.directory}, scratch_.path());
    EXPECT_EQ(init.exitCode, 1);
    EXPECT_NE(init.standardError.find(c.said), std::string::npos)
        << init.standardError;
    EXPECT_EQ(snapshot(scratch_.path()), before);
  }
}

TEST_F(KorvanInitTest, OnlyTheWholeCommandLineIsInit) {
  // Anything else is a request line: with "@" it names a reply file, with
  // no "*" the run ends quietly, deleting a stale one; nothing is made.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{
           {"--init"},
           {"--init", "bbs", "@LO"},
           {"--init bbs @LO"},
           {"--init", "bbs", "@LO", "--host"},
           {"--init", "bbs", "--host", "fbb", "@LO"}}) {
    SCOPED_TRACE(arguments.front());
    // Written anew for each command line, since the run before may have deleted it.
    writeFile(scratch_.path() / "LO.OUT", "stale");
    ProgramResult run = korvan(arguments, scratch_.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "");
    // Each command line but the first names bbs, so a run wrongly taken for --init would leave
    // that directory here.
    EXPECT_FALSE(fs::exists(scratch_.path() / "bbs"));
    // Leaves out the bare "--init", one argument of 6 characters, which names no reply file.
    // "--init bbs @LO" given as a single argument has 14 characters, so it is checked like the
    // longer lists.
    if (arguments.size() > 1 || arguments.front().size() > 6) {
      EXPECT_FALSE(fs::exists(scratch_.path() / "LO.OUT"))
          << "a request line's stale reply file is deleted";
    }
  }
}

}  // namespace
}  // namespace korvan
