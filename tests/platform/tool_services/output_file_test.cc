// A file replaced whole, on every host: the old bytes stay until finish()
// renames the new file onto them, a dropped output leaves the old file and
// no temporary file, and a directory is never replaced.
#include "platform/tool_services/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::entriesIn;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(OutputFileTest, TargetChangesOnlyWhenFinished) {
  TempDir dir;
  std::string target = dir.file("WP.DAT");
  writeFile(target, "old bytes");
  StatusOr<std::unique_ptr<OutputFile>> start = beginReplacement(target);
  ASSERT_TRUE(start.isOk()) << start.status().words();
  start.value()->write("new ");
  start.value()->write(std::string(3 << 20, 'x'));  // past the write buffer
  EXPECT_EQ(readFile(target), "old bytes");
  EXPECT_EQ(entriesIn(dir.path()), 2u) << "the temporary file lies beside it";
  EXPECT_EQ(start.value()->finish().words(), "");
  EXPECT_EQ(readFile(target), "new " + std::string(3 << 20, 'x'));
  start.value().reset();
  EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(OutputFileTest, DroppedOutputLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  std::string target = dir.file("WP.DAT");
  writeFile(target, "old bytes");
  {
    StatusOr<std::unique_ptr<OutputFile>> start = beginReplacement(target);
    ASSERT_TRUE(start.isOk()) << start.status().words();
    start.value()->write("half a file");
  }
  EXPECT_EQ(readFile(target), "old bytes");
  EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(OutputFileTest, DirectoryIsNeverReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("SUB"));
  EXPECT_EQ(beginReplacement(dir.file("SUB")).status().words(),
            "cannot write " + dir.file("SUB") + ": it is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("SUB")));
}

}  // namespace
}  // namespace korvan
