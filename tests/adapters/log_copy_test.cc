/*
 * Checks a log stream that passes text to an error stream as it is written, while a file receives
 * it only line by line. The test writes in pieces and looks at the file between them, since
 * looking only at the end would not show when a line got there. Opening can fail, so the result is
 * checked before the log is used.
 */
#include "adapters/log_copy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "support/scratch_directory.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::TempDir;

// Read in binary so that line ends are compared byte for byte. A file that cannot be opened reads
// as empty, not as an error.
std::string contentsOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogCopyTest, EachLineGoesToTheErrorsAndIsAppendedToTheFileWhenWhole) {
  TempDir dir;
  const std::string file = dir.file("korvan-session.log");
  // The older line shows that opening appends and does not truncate.
  testing::writeFile(file, "an older line\n");
  std::ostringstream errors;
  StatusOr<std::unique_ptr<LogCopy>> opened = LogCopy::open(file, errors);
  ASSERT_TRUE(opened.isOk()) << opened.status().words();
  std::unique_ptr<LogCopy>& log = opened.value();
  log->stream() << "korvan-session: " << 'a' << " first";
  EXPECT_EQ(contentsOf(file), "an older line\n");  // not yet whole
  log->stream() << " line\nsecond line\nthird";
  // "third" has no line end yet, so it is among the errors but not in the file.
  EXPECT_EQ(contentsOf(file),
            "an older line\nkorvan-session: a first line\nsecond line\n");
  EXPECT_EQ(errors.str(), "korvan-session: a first line\nsecond line\nthird");
}

TEST(LogCopyTest, AFileThatCannotBeOpenedIsRefusedWithItsReason) {
  TempDir dir;
  std::ostringstream errors;
  // Opening to append could create the file, but not the directory "missing", which nothing here
  // makes.
  StatusOr<std::unique_ptr<LogCopy>> opened =
      LogCopy::open(dir.file("missing/korvan-session.log"), errors);
  EXPECT_FALSE(opened.isOk());
  EXPECT_EQ(opened.status().words(),
            "--log " + dir.file("missing/korvan-session.log") +
                ": cannot be opened to append: No such file or "
                "directory");
}

}  // namespace
}  // namespace korvan
