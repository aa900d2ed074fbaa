// The file services' contract, run over whichever host's file system the
// build has (file_system_posix_test.cc and file_system_win32_test.cc keep
// what only their host does): error numbers, DOS names, appending after a
// Ctrl-Z, removal, and one file opened twice.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_names.h"
#include "platform/file_table.h"
#include "platform/platform.h"
#include "support/run_error_number.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::errorOf;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Gives each test a fresh host platform and an empty directory. dir_ is declared before host_, so
// it is built first and destroyed last, and the directory exists for as long as the platform does.
class FileSystemTest : public ::testing::Test {
 protected:
  // The reference belongs to host_ and must not be kept beyond the fixture.
  FileSystem& fs() { return *host_.platform().fileSystem; }

  TempDir dir_;

 private:
  HostPlatform host_;
};

TEST_F(FileSystemTest, OpenFailuresCarryTheirDosNumbers) {
  std::filesystem::create_directory(dir_.file("DIR"));
  // A missing last component is 53, while a missing directory before it is 76 whatever the access.
  // MISSING.TXT is tried with kRead alone because opening for writing creates the file. Both kinds
  // of slash appear, since either may separate components.
  struct {
    const char* name;
    FileAccess access;
    int number;
  } cases[] = {
      {"MISSING.TXT", FileAccess::kRead, 53},
      {"NODIR\\X.TXT", FileAccess::kRead, 76},
      {"NODIR\\X.TXT", FileAccess::kWrite, 76},
      {"NODIR/X.TXT", FileAccess::kAppend, 76},
      {"NODIR/X.TXT", FileAccess::kRecord, 76},
      {"DIR", FileAccess::kRead, 75},
      {"DIR", FileAccess::kWrite, 75},
      {"DIR", FileAccess::kAppend, 75},
      {"DIR", FileAccess::kRecord, 75},
      {"A*.TXT", FileAccess::kWrite, 64},
      {"A?.TXT", FileAccess::kRead, 64},
      {"U7<NOCALL>.OUT", FileAccess::kWrite, 64},
      {"WP.DAT:STREAM", FileAccess::kRecord, 64},
      {"", FileAccess::kWrite, 52},
  };
  for (const auto& c : cases) {
    // Should an open succeed against expectation, its handle is closed and errorOf gives 0, which
    // matches no case here.
    EXPECT_EQ(errorOf([&] { fs().close(fs().open(c.name, c.access)); }),
              c.number)
        << c.name;
  }
}

TEST_F(FileSystemTest, NamesResolveWithoutRegardToCaseAndTakeBackslashes) {
  std::filesystem::create_directory(dir_.file("Sub"));
  writeFile(dir_.file("Sub/Wp.Dat"), "records");
  int handle = fs().open("SUB\\WP.DAT", FileAccess::kRead);
  char buffer[16];
  // The count returned by read bounds the string, because nothing puts a terminating NUL into the
  // buffer.
  EXPECT_EQ(std::string(buffer, fs().read(handle, buffer, sizeof buffer)),
            "records");
  fs().close(handle);
  // The result is the last component alone in its stored spelling, without the directory.
  EXPECT_EQ(fs().findNormalFile("sub\\wp.dat"), "Wp.Dat");
  EXPECT_EQ(fs().findNormalFile("SUB"), "");
}

// Appending starts at the first Ctrl-Z of the last 128 bytes, or at the end.
TEST_F(FileSystemTest, AppendStartsAtTheCtrlZNearTheEndOrAtTheEnd) {
  // The window cases are 200 bytes long, so the last 128 start at offset 200 - 128 = 72. A Ctrl-Z
  // at 72 is found, and "new" replaces it and two of the 127 y's, leaving 125. One at 71 is missed
  // and the text goes to the end. In the first case "new" covers both Ctrl-Zs and the "t", so
  // "ail" remains.
  struct {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      // Written over, not cut there.
      {"Ctrl-Z near the end", "old\x1a\x1atail", "oldnewail"},
      {"Ctrl-Z before the window", "\x1a" + std::string(200, 'x'),
       "\x1a" + std::string(200, 'x') + "new"},
      {"Ctrl-Z as the window's first byte",
       std::string(72, 'x') + "\x1a" + std::string(127, 'y'),
       std::string(72, 'x') + "new" + std::string(125, 'y')},
      {"Ctrl-Z just before the window",
       std::string(71, 'x') + "\x1a" + std::string(128, 'y'),
       std::string(71, 'x') + "\x1a" + std::string(128, 'y') + "new"},
      {"no Ctrl-Z", "text", "textnew"},
      {"empty", "", "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewrites LOG for each case, so no append sees the result of the one before.
    writeFile(dir_.file("LOG"), c.before);
    int handle = fs().open("LOG", FileAccess::kAppend);
    fs().write(handle, "new");
    fs().close(handle);
    EXPECT_EQ(readFile(dir_.file("LOG")), c.after);
  }
}

TEST_F(FileSystemTest, RemovingMissingOrDirectoryFails) {
  std::filesystem::create_directory(dir_.file("DIR"));
  EXPECT_EQ(errorOf([&] { fs().remove("MISSING"); }), 53);
  // The directory is what is missing here, hence 76 and not the 53 of a missing file.
  EXPECT_EQ(errorOf([&] { fs().remove("NODIR\\X"); }), 76);
  EXPECT_EQ(errorOf([&] { fs().remove("DIR"); }), 75);
}

TEST_F(FileSystemTest, TwoOpensOfOneFileAreTheSameFile) {
  writeFile(dir_.file("WP.DAT"), "x");
  FileTable files(fs());
  files.open(1, "WP.DAT", FileMode::kInput);
  // The names differ in case only, so the conflict is found by which file they lead to and not by
  // comparing text.
  EXPECT_EQ(errorOf([&] { files.open(2, "wp.dat", FileMode::kOutput); }), 55);
  // The refused open must leave number 2 unused, or this one would be 55 as well. Two readers of
  // one file do not conflict.
  EXPECT_EQ(errorOf([&] { files.open(2, "wp.dat", FileMode::kInput); }), 0);
}

// The DOS name rules every host keeps; only what a drive prefix means is
// the host's.
TEST(DosNamesTest, NamesNoDosFileMayHaveAndTheirNumbers) {
  // Each name has its problem and the number that problem raises. In "1:WP.DAT" a digit is no
  // drive letter, so the colon is an invalid character on every host, as in "WP.DAT:STREAM".
  struct {
    const char* name;
    DosNameProblem problem;
    int number;
  } cases[] = {
      {"WP.DAT", DosNameProblem::kNone, 0},
      {"BBS\\WP.DAT", DosNameProblem::kNone, 0},
      {"", DosNameProblem::kEmpty, 52},
      {"A*.TXT", DosNameProblem::kInvalid, 64},
      {"A?.TXT", DosNameProblem::kInvalid, 64},
      {"U7<NOCALL>.OUT", DosNameProblem::kInvalid, 64},
      {"A|B", DosNameProblem::kInvalid, 64},
      {"\"A\"", DosNameProblem::kInvalid, 64},
      {"TAB\tNAME", DosNameProblem::kInvalid, 64},
      {"WP.DAT:STREAM", DosNameProblem::kInvalid, 64},
      {"1:WP.DAT", DosNameProblem::kInvalid, 64},
  };
  for (const auto& c : cases) {
    // Three functions judge the same name and have to agree: the problem, the number thrown, and a
    // text that is empty exactly when there is no problem.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dosNameProblem(c.name), c.problem);
    EXPECT_EQ(errorOf([&] { checkDosName(c.name); }), c.number);
    EXPECT_EQ(dosNameProblemText(c.name).empty(),
              c.problem == DosNameProblem::kNone);
  }
  // A drive prefix names a drive where the host has drives, and is 76
  // where it has none; a second ":" is never part of one.
  for (const char* name : {"C:WP.DAT", "c:\\BBS\\WP.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dosNameProblem(name), hostHasDrives()
                                        ? DosNameProblem::kNone
                                        : DosNameProblem::kDrivePrefix);
    EXPECT_EQ(errorOf([&] { checkDosName(name); }), hostHasDrives() ? 0 : 76);
  }
  // A host without drives reports the prefix first and so never gets to the second colon. A host
  // with drives accepts "C:" and then rejects the rest.
  EXPECT_EQ(dosNameProblem("C:WP.DAT:X"), hostHasDrives()
                                              ? DosNameProblem::kInvalid
                                              : DosNameProblem::kDrivePrefix);
}

}  // namespace
}  // namespace korvan
