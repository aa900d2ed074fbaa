// Whole runs of the built korvan in a BBS directory where links have been
// planted in the place of the files it writes (the reply file, KORVAN.TMP
// and ERROR.LOG), or a program in the place of the copy command. What a
// link leads to outside the BBS directory is never written, no planted
// program runs, and the replies stay what they are without them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/program_runner.h"
#include "support/scratch_directory.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::BbsDirectoryTest;
using testing::errorLogEntry;
using testing::fileExists;
using testing::ProgramResult;
using testing::readFile;
using testing::ScratchDirectory;
using testing::workedExampleFile;
using testing::writeFile;

constexpr const char* kRequest = "@U7 <Q9ZZZ> *AT";
const std::string kOutsideBytes = "the outside file, untouched\n";

class KorvanPlantedTest : public BbsDirectoryTest {
 protected:
  KorvanPlantedTest() {
    writeFile(dir_.file("WP.DAT"), workedExampleFile());
    writeFile(outsideFile(), kOutsideBytes);
  }

  // A file of another directory, beside the BBS directory.
  std::string outsideFile() const {
    return (outside_.path() / "file").string();
  }
  std::string outsideNew() const { return (outside_.path() / "new").string(); }

  void plant(const std::string& name, const std::string& target) const {
    fs::remove(dir_.file(name));
    fs::create_symlink(target, dir_.file(name));
  }

  // The reply that the request gets where no link was ever planted.
  std::string plainReply() {
    EXPECT_EQ(korvan(kRequest).standardError, "");
    std::optional<std::string> text = reply();
    fs::remove(dir_.file("U7.OUT"));
    return text.value_or("no reply");
  }

  ScratchDirectory outside_{"korvan-outside"};
};

TEST_F(KorvanPlantedTest, ReplyIsNeverWrittenThroughALinkInItsPlace) {
  std::string expected = plainReply();
  ASSERT_EQ(mkfifo(dir_.file("FIFO").c_str(), 0600), 0);
  struct {
    const char* name;
    std::string target;
  } cases[] = {
      {"to a file outside", outsideFile()},
      {"dangling, to a new file outside", outsideNew()},
      {"to a FIFO of the BBS directory", "FIFO"},
      {"to a directory outside", outside_.path().string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plant("U7.OUT", c.target);
    ProgramResult result = korvan(kRequest);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    if (fs::is_symlink(dir_.file("U7.OUT"))) {
      ADD_FAILURE() << "the link is still there";
      continue;  // reading through it could wait on the FIFO
    }
    EXPECT_EQ(reply(), expected);
    EXPECT_EQ(readFile(outsideFile()), kOutsideBytes);
    EXPECT_FALSE(fileExists(outsideNew()));
    EXPECT_TRUE(fs::is_fifo(dir_.file("FIFO")));
    EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
  }
}

// A request that only deletes the stale reply deletes a link, not what it
// leads to.
TEST_F(KorvanPlantedTest, StaleReplyDeleteRemovesTheLinkItself) {
  for (const std::string& target : {outsideFile(), outsideNew()}) {
    SCOPED_TRACE(target);
    plant("U7.OUT", target);
    EXPECT_EQ(korvan("@U7 <Q9ZZZ> AT").standardError, "");
    EXPECT_FALSE(fs::is_symlink(dir_.file("U7.OUT")));
    EXPECT_FALSE(fileExists(dir_.file("U7.OUT")));
    EXPECT_EQ(readFile(outsideFile()), kOutsideBytes);
  }
}

// The working copy's command output is lost rather than written through a
// link; the copy is still made and the reply is the same.
TEST_F(KorvanPlantedTest, CommandOutputIsNeverWrittenThroughALink) {
  dir_.writeConfiguration(" ", "WP.DAT", "WPCOPY.DAT", "");
  std::string expected = plainReply();
  for (const std::string& target : {outsideFile(), outsideNew()}) {
    SCOPED_TRACE(target);
    fs::remove(dir_.file("WPCOPY.DAT"));
    plant("KORVAN.TMP", target);
    ProgramResult result = korvan(kRequest);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(reply(), expected);
    EXPECT_EQ(readFile(dir_.file("WPCOPY.DAT")), readFile(dir_.file("WP.DAT")));
    EXPECT_EQ(readFile(outsideFile()), kOutsideBytes);
    EXPECT_FALSE(fileExists(outsideNew()));
  }
}

// ERROR.LOG may be linked on purpose to a file in the BBS directory or below
// it, and is then appended to; a link to anywhere else, or by a path through
// another link or up with "..", is refused, and the failed run still ends
// with exit code 0.
TEST_F(KorvanPlantedTest, ErrorLogFollowsALinkOnlyWithinTheBbsDirectory) {
  // A request line past the text limit fails with 14.
  const std::string failingRequest = "@U7 *AT " + std::string(40000, 'A');
  fs::create_directory(dir_.file("logs"));
  fs::create_directory_symlink("logs", dir_.file("linked"));
  struct {
    const char* name;
    std::string target;
    std::string logged;  // the file the entry must land in, or ""
  } cases[] = {
      {"to a file outside", outsideFile(), ""},
      {"dangling, outside", outsideNew(), ""},
      {"up and out again",
       "logs/../../" + outside_.path().filename().string() + "/file", ""},
      {"through a link to the subdirectory", "linked/korvan.log", ""},
      {"back up into it", "logs/../logs/korvan.log", ""},
      {"into a subdirectory", "logs/korvan.log", "logs/korvan.log"},
      {"beside it", "OTHER.LOG", "OTHER.LOG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_.file("logs/korvan.log"));
    fs::remove(dir_.file("OTHER.LOG"));
    plant("ERROR.LOG", c.target);
    ProgramResult result = korvan(failingRequest);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readFile(outsideFile()), kOutsideBytes);
    EXPECT_FALSE(fileExists(outsideNew()));
    EXPECT_TRUE(fs::is_symlink(dir_.file("ERROR.LOG")));
    if (!c.logged.empty()) {
      EXPECT_EQ(readFile(dir_.file(c.logged)), errorLogEntry(14, false));
    } else {
      EXPECT_FALSE(fileExists(dir_.file("logs/korvan.log")));
    }
  }
}

// The working copy's cp is the system's own, whatever PATH says: a cp
// planted in the BBS directory, first on PATH, never runs.
TEST_F(KorvanPlantedTest, PlantedCopyProgramNeverRuns) {
  dir_.writeConfiguration(" ", "WP.DAT", "WPCOPY.DAT", "");
  std::string expected = plainReply();
  fs::remove(dir_.file("WPCOPY.DAT"));
  writeFile(dir_.file("cp"), "#!/bin/sh\necho planted > PLANTED.RAN\n");
  fs::permissions(dir_.file("cp"), fs::perms::owner_all);
  dir_.environment["PATH"] = ".:/usr/bin:/bin";
  ProgramResult result = korvan(kRequest);
  EXPECT_EQ(result.standardError, "");
  EXPECT_FALSE(fileExists(dir_.file("PLANTED.RAN")));
  EXPECT_EQ(reply(), expected);
  EXPECT_EQ(readFile(dir_.file("WPCOPY.DAT")), readFile(dir_.file("WP.DAT")));
}

}  // namespace
}  // namespace korvan
