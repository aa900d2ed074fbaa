/*
 * Checks a file system that passes its calls on to another one and remembers, in words, the first
 * call that failed. The failure itself still reaches the caller as a RunError, so a run behaves as
 * it would without the wrapper; firstFailure is read afterwards to tell what went wrong with which
 * file.
 */
#include "adapters/failure_noting_files.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/run_error.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::TempDir;
using testing::writeFile;

// Each call that fails is noted with what it did to which file, whether
// it raises on the host or not; the run sees the same failure.
TEST(FailureNotingFilesTest, TheFirstFailedCallIsNotedWithItsFile) {
  struct Case {
    const char* name;
    std::function<void(FileSystem&)> calls;
    const char* noted;
  } cases[] = {
      {"reading a missing file",
       [](FileSystem& f) { f.open("NOPE.TXT", FileAccess::kRead); },
       "reading NOPE.TXT"},
      {"creating in a missing directory",
       [](FileSystem& f) { f.open("NODIR/A.OUT", FileAccess::kWrite); },
       "creating NODIR/A.OUT"},
      {"a directory where a file is written",
       [](FileSystem& f) { f.open("D", FileAccess::kAppend); },
       "opening D, a directory"},
      {"removing a missing file", [](FileSystem& f) { f.remove("NOPE.TXT"); },
       "removing NOPE.TXT"},
      {"making a directory that is there",
       [](FileSystem& f) { f.makeDirectory("D"); }, "making the directory D"},
      {"only the first of two",
       [](FileSystem& f) {
         // The first error is caught here so that the second call is reached at all. Both fail,
         // and the note must stay with FIRST.TXT.
         try {
           f.open("FIRST.TXT", FileAccess::kRead);
         } catch (const RunError&) {
         }
         f.remove("SECOND.TXT");
       },
       "reading FIRST.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a directory of its own, holding nothing but the directory D, so the names in
    // the cases mean the same each time.
    TempDir dir;
    std::filesystem::create_directory(dir.file("D"));
    HostPlatform host;
    FailureNotingFiles files(*host.platform().fileSystem,
                             host.platform().hostInspection);
    EXPECT_THROW(c.calls(files), RunError);
    EXPECT_EQ(files.firstFailure(), c.noted);
  }
}

TEST(FailureNotingFilesTest, CallsThatWorkNoteNothingAndPassTheBytes) {
  TempDir dir;
  writeFile(dir.file("WP.DAT"), "records");
  HostPlatform host;
  FailureNotingFiles files(*host.platform().fileSystem);
  int handle = files.open("WP.DAT", FileAccess::kRead);
  char buffer[16];
  // The file holds 7 bytes and 16 are asked for, so the short count must come through unchanged.
  EXPECT_EQ(files.read(handle, buffer, sizeof buffer), 7u);
  EXPECT_EQ(files.length(handle), 7u);
  files.close(handle);
  // Whether wp.dat finds WP.DAT depends on the host, so the answer is compared with that of the
  // wrapped file system and not with a fixed one.
  EXPECT_EQ(files.findNormalFile("wp.dat"),
            host.platform().fileSystem->findNormalFile("wp.dat"));
  EXPECT_EQ(files.firstFailure(), "");
}

}  // namespace
}  // namespace korvan
