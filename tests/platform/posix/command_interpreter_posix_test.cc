/*
 * Drives PosixCommandInterpreter through failing host calls and checks what a copy leaves on disk.
 * Each row of the table starts from the same source, old target and output file, installs at most
 * one fault, copies, and then compares the error raised, the target, the output file and any
 * leftover temporaries. The last test pairs the interpreter with a PosixFileSystem, which
 * remembers directory entries during a run and must still notice the copy.
 */
#include "platform/posix/command_interpreter_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/run_error.h"
#include "platform/posix/file_system_posix.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::failCall;
using testing::FaultMaker;
using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

constexpr const char* kFresh = "the host's white pages\r\n";
constexpr const char* kStale = "yesterday's working copy\r\n";

// What the target holds after the copy.
enum class Target { kStale, kFresh, kAbsent };
// What KORVAN.TMP holds after the copy.
enum class Output { kEmpty, kComplaint, kOlder, kDirectory };

// The names in directory that a copy under way writes to.
std::vector<std::string> temporariesIn(const fs::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (name.rfind(".korvan-copy-", 0) == 0) found.push_back(name);
  }
  return found;
}

// The copy's outcome is never examined: a copy that fails raises nothing,
// and only a copy program that cannot be started is raised. Whatever
// happens, the target is either the old one or a whole copy, and no
// temporary file stays behind.
TEST(CommandInterpreterPosixTest, FailedCopiesLeaveTheTargetAndNoTemporary) {
  // The defaults describe a copy that quietly fails, and a row names only what differs from that.
  // Designated initializers must keep the order in which the fields are declared.
  struct Case {
    const char* what;
    const char* from = "HOST.DAT";
    const char* to = "WC.DAT";
    // Held as a maker and not as a live fault, so filling the table disturbs no system call; the
    // fault begins when the loop calls the maker.
    FaultMaker fault = {};
    int raised = 0;  // 0: nothing is raised
    // The old target survives a refused rename because cp fills a temporary file first and the
    // rename comes last.
    Target target = Target::kStale;
    // The file starts out with older text, so finding it empty means the copy cleared it. The rows
    // where cp cannot be started expect this too: the output file is opened before cp is spawned.
    Output output = Output::kEmpty;
    bool outputIsADirectory = false;
  } cases[] = {
      {.what = "no target directory",
       .to = "NODIR/WC.DAT",
       .target = Target::kAbsent,
       .output = Output::kComplaint},
      {.what = "cp missing",
       .fault = failCall<&SystemCalls::spawn>(1, ENOENT),
       .raised = kErrorFileNotFound},
      {.what = "cp not executable",
       .fault = failCall<&SystemCalls::spawn>(1, EACCES),
       .raised = kErrorFileNotFound},
      {.what = "no process left for cp",
       .fault = failCall<&SystemCalls::spawn>(1, EAGAIN),
       .raised = kErrorOutOfMemory},
      {.what = "KORVAN.TMP not creatable",
       .fault = failCall<&SystemCalls::open>(1, EACCES, /*failures=*/1),
       .target = Target::kFresh,
       .output = Output::kOlder},
      {.what = "KORVAN.TMP a directory",
       .target = Target::kFresh,
       .output = Output::kDirectory,
       .outputIsADirectory = true},
      {.what = "rename into place refused",
       .fault = failCall<&SystemCalls::rename>(1, EACCES)},
      {.what = "temporary file not creatable, so cp writes the target",
       .fault = failCall<&SystemCalls::mkstemp>(1, ENOSPC),
       .target = Target::kFresh},
      {.what = "wait for cp interrupted",
       .fault = failCall<&SystemCalls::waitpid>(1, EINTR, /*failures=*/2),
       .target = Target::kFresh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.file("HOST.DAT"), kFresh);
    writeFile(dir.file("WC.DAT"), kStale);
    if (c.outputIsADirectory) {
      fs::create_directory(dir.file("KORVAN.TMP"));
    } else {
      writeFile(dir.file("KORVAN.TMP"), "older output");
    }
    PosixCommandInterpreter interpreter;
    int raised = 0;
    {
      // The fault lives only as long as this inner block, so it is gone before the checks below
      // read files through the host.
      std::shared_ptr<void> fault = c.fault ? c.fault() : nullptr;
      try {
        interpreter.copyFile(c.from, c.to, "KORVAN.TMP");
      } catch (const RunError& error) {
        raised = error.number();
      }
    }
    EXPECT_EQ(raised, c.raised);
    switch (c.target) {
      case Target::kStale:
        EXPECT_EQ(readFile(dir.file("WC.DAT")), kStale);
        break;
      case Target::kFresh:
        EXPECT_EQ(readFile(dir.file("WC.DAT")), kFresh);
        break;
      // The copy must not create the missing directory on its way to the target.
      case Target::kAbsent:
        EXPECT_FALSE(fileExists(dir.file(c.to)));
        EXPECT_FALSE(fileExists(dir.file("NODIR")));
        break;
    }
    EXPECT_EQ(readFile(dir.file("HOST.DAT")), kFresh);
    EXPECT_EQ(temporariesIn(dir.path()), std::vector<std::string>{});
    switch (c.output) {
      case Output::kEmpty:
        EXPECT_EQ(readFile(dir.file("KORVAN.TMP")), "");
        break;
      // Two checks are needed: the file is not empty, and its text is not merely what was there
      // before the copy.
      case Output::kComplaint:
        EXPECT_NE(readFile(dir.file("KORVAN.TMP")), "");
        EXPECT_NE(readFile(dir.file("KORVAN.TMP")), "older output");
        break;
      // The output file could not be opened and so keeps its text, yet the copy itself went ahead.
      case Output::kOlder:
        EXPECT_EQ(readFile(dir.file("KORVAN.TMP")), "older output");
        break;
      case Output::kDirectory:
        EXPECT_TRUE(fs::is_directory(dir.file("KORVAN.TMP")));
        break;
    }
  }
}

// A copy within a run is seen by the run's next look-up of a name.
TEST(CommandInterpreterPosixTest, ARunSeesWhatItsCopyMade) {
  TempDir dir;
  writeFile(dir.file("wp.dat"), kFresh);
  PosixFileSystem files;
  PosixCommandInterpreter interpreter;
  files.beginRun();
  // This look-up has to come before the copy: it makes the run remember the directory without
  // WP.TMP. Without it, the look-up after the copy would read the directory afresh and prove
  // nothing.
  EXPECT_TRUE(files.findNormalFile("WP.TMP").empty());
  interpreter.copyFile("WP.DAT", "wp.tmp", "NUL.TXT");
  // The name comes back as it is spelled on disk, which is the spelling given to copyFile.
  EXPECT_EQ(files.findNormalFile("WP.TMP"), "wp.tmp");
  files.endRun();
}

}  // namespace
}  // namespace korvan
