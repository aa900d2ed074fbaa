/*
 * Checks that readOpenFile hands its callback a usable handle with the file's full length, and
 * raises 53 for a missing file.
 */
#include "check/whole_file_reading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "common/run_error.h"
#include "platform/platform.h"
#include "support/run_error_number.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::errorOf;
using testing::TempDir;
using testing::writeFile;

TEST(WholeFileReadingTest, AnOpenFileIsReadThroughItsHandleAndLength) {
  TempDir dir;
  writeFile(dir.file("WP.DAT"), "0123456789");
  HostPlatform host;
  FileSystem& files = *host.platform().fileSystem;
  std::string head(4, '\0');
  std::uint64_t length = 0;
  readOpenFile(files, dir.file("WP.DAT"), [&](int handle, std::uint64_t size) {
    length = size;
    // Shrinking head to the count read makes a short read show: offset 6 of 10 bytes leaves
    // exactly 4.
    head.resize(files.readAt(handle, 6, head.data(), head.size()));
  });
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(head, "6789");
  // The callback does nothing, so 53 can come only from readOpenFile.
  EXPECT_EQ(errorOf([&] {
              readOpenFile(files, dir.file("NONE.DAT"),
                           [](int, std::uint64_t) {});
            }),
            53);
}

}  // namespace
}  // namespace korvan
