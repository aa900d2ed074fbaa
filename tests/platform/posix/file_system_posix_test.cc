#include "platform/posix/file_system_posix.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/posix/dos_names_posix.h"
#include "support/fault_injection.h"
#include "support/run_error_number.h"
#include "support/scratch_directory.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::BeforeCall;
using testing::errorOf;
using testing::readFile;
using testing::ScratchDirectory;
using testing::TempDir;
using testing::writeFile;

// What only a POSIX host gives its own number: a path through a file, a
// drive prefix (there are no drives), a name too long for the host.
TEST(FileSystemPosixTest, OpenFailuresOfThisHostCarryTheirDosNumbers) {
  TempDir dir;
  writeFile(dir.file("PLAIN"), "x");
  PosixFileSystem fs;
  struct {
    const char* name;
    FileAccess access;
    int number;
  } cases[] = {
      {"PLAIN\\X.TXT", FileAccess::kWrite, 76},
      {"C:\\BBS\\WP.DAT", FileAccess::kRecord, 76},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf([&] { fs.close(fs.open(c.name, c.access)); }), c.number)
        << c.name;
  }
  std::string tooLong(300, 'N');
  EXPECT_EQ(errorOf([&] { fs.open(tooLong, FileAccess::kWrite); }), 64);
}

TEST(FileSystemPosixTest, FullDiskIs61) {
  PosixFileSystem fs;
  int handle = fs.open("/dev/full", FileAccess::kWrite);
  EXPECT_EQ(errorOf([&] { fs.write(handle, "x"); }), 61);
  fs.close(handle);
}

TEST(FileSystemPosixTest, NoFileHandleLeftIs67) {
  TempDir dir;
  writeFile(dir.file("A"), "x");
  PosixFileSystem fs;
  rlimit saved;
  getrlimit(RLIMIT_NOFILE, &saved);
  std::vector<int> handles;
  rlimit low{16, saved.rlim_max};
  setrlimit(RLIMIT_NOFILE, &low);
  int number = 0;
  while (number == 0 && handles.size() < 64) {
    number =
        errorOf([&] { handles.push_back(fs.open("A", FileAccess::kRead)); });
  }
  for (int h : handles) fs.close(h);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(number, 67);
}

// Names resolve component by component over the directories' entries.
TEST(FileSystemPosixTest, CreatedNamesAndExactMatchesWin) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("Bbs/Data"));
  PosixFileSystem fs;
  // A created file gets the name as given.
  fs.close(fs.open("bbs\\data\\New.Out", FileAccess::kWrite));
  EXPECT_TRUE(testing::fileExists(dir.file("Bbs/Data/New.Out")));
  // An exact match wins over other spellings; otherwise the first in byte
  // order.
  writeFile(dir.file("abc"), "lower");
  writeFile(dir.file("ABc"), "mixed");
  EXPECT_EQ(resolveDosName("abc"), "abc");
  EXPECT_EQ(resolveDosName("ABC"), "ABc");
}

// Within a run a directory is read once for every look-up of a name that is
// not there as given; outside a run each look-up reads it.
TEST(FileSystemPosixTest, ARunReadsADirectoryOnceUntilItChangesOne) {
  TempDir dir;
  PosixFileSystem fs;
  fs.beginRun();
  EXPECT_TRUE(fs.findNormalFile("A.OUT").empty());
  {
    BeforeCall<&SystemCalls::opendir> second(/*use=*/1, [] {});
    EXPECT_TRUE(fs.findNormalFile("B.OUT").empty());
    EXPECT_FALSE(fs.isLinkOrNormalFile("A.OUT"));
    EXPECT_FALSE(second.ran());
  }
  fs.endRun();
  BeforeCall<&SystemCalls::opendir> outside(/*use=*/2, [] {});
  EXPECT_TRUE(fs.findNormalFile("A.OUT").empty());
  EXPECT_TRUE(fs.findNormalFile("B.OUT").empty());
  EXPECT_TRUE(outside.ran());
}

// What the run makes, removes or copies is seen by its next look-up, and
// what others did between two runs by the next run.
TEST(FileSystemPosixTest, ARunSeesItsOwnChangesAndTheNextRunOthers) {
  TempDir dir;
  writeFile(dir.file("old.txt"), "x");
  PosixFileSystem fs;
  fs.beginRun();
  EXPECT_TRUE(fs.findNormalFile("NEW.OUT").empty());
  fs.close(fs.open("new.out", FileAccess::kAppend));
  EXPECT_EQ(fs.findNormalFile("NEW.OUT"), "new.out");
  fs.remove("NEW.OUT");
  EXPECT_TRUE(fs.findNormalFile("NEW.OUT").empty());
  fs.close(fs.open("Made.Out", FileAccess::kWrite));
  EXPECT_EQ(fs.findNormalFile("MADE.OUT"), "Made.Out");
  fs.makeDirectory("Sub");
  EXPECT_EQ(resolveDosName("SUB\\X"), "Sub/X");
  EXPECT_EQ(fs.findNormalFile("OLD.TXT"), "old.txt");
  std::filesystem::remove(dir.file("old.txt"));
  fs.endRun();
  writeFile(dir.file("other.out"), "x");
  fs.beginRun();
  EXPECT_EQ(fs.findNormalFile("OTHER.OUT"), "other.out");
  EXPECT_TRUE(fs.findNormalFile("OLD.TXT").empty());
  fs.endRun();
}

TEST(FileSystemPosixTest, DirectoryLookUpFindsNormalFilesOnly) {
  TempDir dir;
  writeFile(dir.file("Plain.txt"), "x");
  writeFile(dir.file(".hidden"), "x");
  std::filesystem::create_directory(dir.file("SUBDIR"));
  std::filesystem::create_symlink("Plain.txt", dir.file("LINK"));
  std::filesystem::create_symlink("nowhere", dir.file("DANGLING"));
  mkfifo(dir.file("FIFO").c_str(), 0600);
  writeFile(dir.file("RO.TXT"), "x");
  std::filesystem::permissions(dir.file("RO.TXT"),
                               std::filesystem::perms::owner_read);
  PosixFileSystem fs;
  // linkOrNormal: what the stale reply's look-up, isLinkOrNormalFile, says.
  struct {
    const char* name;
    const char* found;
    bool linkOrNormal;
  } cases[] = {
      {"PLAIN.TXT", "Plain.txt", true},  //
      {".HIDDEN", "", false},            //
      {"SUBDIR", "", false},             //
      {"LINK", "LINK", true},            //
      {"DANGLING", "", true},            //
      {"FIFO", "", false},               //
      {"RO.TXT", "RO.TXT", true},        //
      {"P*.TXT", "", false},             //
      {"C:PLAIN.TXT", "", false},        //
      {"NODIR\\PLAIN.TXT", "", false},   //
      {"PLAIN.TXT\\X", "", false},       //
      {"", "", false},                   //
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs.findNormalFile(c.name), c.found) << c.name;
    EXPECT_EQ(fs.isLinkOrNormalFile(c.name), c.linkOrNormal) << c.name;
    EXPECT_EQ(fs.isLinkOrNormalFile(c.name),
              fs.isLink(c.name) || !fs.findNormalFile(c.name).empty())
        << c.name;
  }
}

TEST(FileSystemPosixTest, RecordAccessFallsBackToReadingOnly) {
  if (testing::runningAsRoot()) {
    GTEST_SKIP() << "root may write to a read-only file";
  }
  TempDir dir;
  writeFile(dir.file("WP.DAT"), "x");
  std::filesystem::permissions(dir.file("WP.DAT"),
                               std::filesystem::perms::owner_read);
  PosixFileSystem fs;
  int handle = fs.open("WP.DAT", FileAccess::kRecord);
  EXPECT_EQ(fs.length(handle), 1u);
  fs.close(handle);
}

// A file opened for writing is never written through a link (75); one
// opened for appending only through a link within the link's directory.
TEST(FileSystemPosixTest, WritesNeverGoThroughALinkAndAppendsOnlyWithin) {
  TempDir dir;
  ScratchDirectory outside("korvan-outside");
  std::string target = (outside.path() / "file").string();
  writeFile(target, "outside");
  std::filesystem::create_directory(dir.file("SUB"));
  writeFile(dir.file("SUB/LOG"), "log ");
  std::filesystem::create_symlink(target, dir.file("OUT"));
  std::filesystem::create_symlink(outside.path() / "new", dir.file("DANGLING"));
  std::filesystem::create_symlink("SUB/LOG", dir.file("INSIDE"));
  std::filesystem::create_directory_symlink("SUB", dir.file("SUBLINK"));
  std::filesystem::create_symlink("SUBLINK/LOG", dir.file("VIALINK"));
  std::filesystem::create_directory_symlink(outside.path(), dir.file("AWAY"));
  std::filesystem::create_symlink("AWAY/new", dir.file("VIAAWAY"));
  std::filesystem::create_symlink("SUB/../SUB/LOG", dir.file("CLIMBS"));
  std::filesystem::create_symlink(
      std::filesystem::canonical(dir.path()) / "SUB" / "LOG",
      dir.file("ABSOLUTE"));
  PosixFileSystem fs;
  struct {
    const char* name;
    FileAccess access;
    int number;  // 0: opens
  } cases[] = {
      {"OUT", FileAccess::kWrite, 75},
      {"DANGLING", FileAccess::kWrite, 75},
      {"INSIDE", FileAccess::kWrite, 75},
      {"OUT", FileAccess::kAppend, 75},
      {"DANGLING", FileAccess::kAppend, 75},
      {"INSIDE", FileAccess::kAppend, 0},
      // A link on the way is not followed, even to a directory within.
      {"VIALINK", FileAccess::kAppend, 75},
      {"VIAAWAY", FileAccess::kAppend, 75},
      {"CLIMBS", FileAccess::kAppend, 75},
      {"ABSOLUTE", FileAccess::kAppend, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf([&] {
                int handle = fs.open(c.name, c.access);
                fs.write(handle, "more");
                fs.close(handle);
              }),
              c.number);
  }
  EXPECT_EQ(readFile(target), "outside");
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "new"));
  EXPECT_EQ(readFile(dir.file("SUB/LOG")), "log moremore");
}

// ERROR.LOG linked to SUB/LOG, and SUB swapped for a link to a directory
// elsewhere at each moment of the append: before the link's directory is
// opened (where a look at the link and an open of the path it names would
// follow the new link), before SUB is, before LOG is. The append is refused,
// or goes to the directory SUB was when it was opened; never elsewhere.
TEST(FileSystemPosixTest,
     ADirectorySwappedForALinkDuringAnAppendIsNotFollowed) {
  using Swap = std::function<void()>;
  using Hook = std::function<std::shared_ptr<void>(Swap)>;
  struct {
    const char* moment;
    Hook hook;
    int number;  // 0: appended to the old SUB's LOG
  } cases[] = {
      {"before the link's directory opens",
       [](Swap swap) {
         return std::make_shared<BeforeCall<&SystemCalls::open>>(1, swap);
       },
       75},
      {"before SUB opens",
       [](Swap swap) {
         return std::make_shared<BeforeCall<&SystemCalls::openat>>(1, swap);
       },
       75},
      {"before LOG opens",
       [](Swap swap) {
         return std::make_shared<BeforeCall<&SystemCalls::openat>>(2, swap);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    TempDir dir;
    ScratchDirectory outside("korvan-outside");
    std::filesystem::create_directory(dir.file("SUB"));
    writeFile(dir.file("SUB/LOG"), "log ");
    std::filesystem::create_symlink("SUB/LOG", dir.file("ERROR.LOG"));
    bool swapped = false;
    std::shared_ptr<void> hook = c.hook([&] {
      std::filesystem::rename(dir.file("SUB"), dir.file("OLD"));
      std::filesystem::create_directory_symlink(outside.path(),
                                                dir.file("SUB"));
      swapped = true;
    });
    PosixFileSystem fs;
    EXPECT_EQ(errorOf([&] {
                int handle = fs.open("ERROR.LOG", FileAccess::kAppend);
                fs.write(handle, "more");
                fs.close(handle);
              }),
              c.number);
    hook.reset();
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "LOG"));
    EXPECT_EQ(readFile(dir.file("OLD/LOG")),
              c.number == 0 ? "log more" : "log ");
  }
}

TEST(FileSystemPosixTest, LinksAreToldApartAndRemovedThemselves) {
  TempDir dir;
  ScratchDirectory outside("korvan-outside");
  writeFile(outside.path() / "file", "kept");
  writeFile(dir.file("PLAIN"), "x");
  std::filesystem::create_symlink(outside.path() / "file", dir.file("LINK"));
  std::filesystem::create_symlink(outside.path() / "new", dir.file("DANGLING"));
  std::filesystem::create_directory_symlink(outside.path(),
                                            dir.file("DIRLINK"));
  PosixFileSystem fs;
  EXPECT_FALSE(fs.isLink("PLAIN"));
  EXPECT_FALSE(fs.isLink("MISSING"));
  EXPECT_FALSE(fs.isLink("A*"));
  for (const char* name : {"link", "DANGLING", "DIRLINK"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs.isLink(name));
    fs.remove(name);
    EXPECT_FALSE(fs.isLink(name));
  }
  EXPECT_EQ(readFile(outside.path() / "file"), "kept");
}

}  // namespace
}  // namespace korvan
