// A file replaced whole on POSIX: the new file keeps the old one's mode, and
// a write or rename that fails leaves the old file and no temporary file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/tool_services/output_file.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::entriesIn;
using testing::FailCall;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The old file gets mode 0640 before the replacement begins, and the mode is read back only after
// finish() has put the new file under the same name. A mode taken from the umask or from a private
// temporary file would show up here as a different number.
TEST(OutputFilePosixTest, NewFileKeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  std::string target = dir.file("WP.DAT");
  writeFile(target, "old");
  // chmod sets these bits exactly, whereas the mode writeFile leaves depends on the umask of
  // whoever runs the test.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  StatusOr<std::unique_ptr<OutputFile>> start = beginReplacement(target);
  ASSERT_TRUE(start.isOk()) << start.status().words();
  ASSERT_EQ(start.value()->finish().words(), "");
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // st_mode also holds the file type, so a regular file reads 0100640; the mask leaves 0640.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(OutputFilePosixTest, FailuresSayWhatAndLeaveTheOldFile) {
  TempDir dir;
  std::string target = dir.file("WP.DAT");
  std::filesystem::create_directory(dir.file("SUB"));
  // A missing directory is reported when the replacement begins, before any byte is written.
  EXPECT_NE(beginReplacement(dir.file("NONE/WP.DAT"))
                .status()
                .words()
                .find("cannot make a new file in the directory " +
                      dir.file("NONE") + ": No such file"),
            std::string::npos);

  struct Case {
    const char* name;
    std::function<Status(OutputFile&)> fail;
    const char* message;
  } cases[] = {
      {"disk full",
       [](OutputFile& out) {
         // The injected failure lasts until the lambda returns, so it covers finish() as well as
         // write().
         FailCall<&SystemCalls::write> full(1, ENOSPC);
         out.write(std::string(2 << 20, 'x'));
         return out.finish();
       },
       ": No space left on device"},
      {"rename refused",
       [](OutputFile& out) {
         FailCall<&SystemCalls::rename> refused(1, EACCES);
         out.write("new");
         return out.finish();
       },
       "cannot put the new file in place as "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(target, "old bytes");
    StatusOr<std::unique_ptr<OutputFile>> start = beginReplacement(target);
    ASSERT_TRUE(start.isOk()) << start.status().words();
    Status failure = c.fail(*start.value());
    ASSERT_FALSE(failure.isOk());
    EXPECT_NE(failure.words().find(c.message), std::string::npos)
        << failure.words();
    // The output is dropped before the directory is counted, so a temporary file still there would
    // make a third entry.
    start.value().reset();
    EXPECT_EQ(readFile(target), "old bytes");
    EXPECT_EQ(entriesIn(dir.path()), 2u) << "WP.DAT and SUB only";
  }
}

}  // namespace
}  // namespace korvan
