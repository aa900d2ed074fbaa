#include "check/whole_file_reading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "errors/run_error.h"
#include "platform/platform.h"
#include "support/run_error_number.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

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
    head.resize(files.readAt(handle, 6, head.data(), head.size()));
  });
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(head, "6789");
  EXPECT_EQ(errorOf([&] {
              readOpenFile(files, dir.file("NONE.DAT"),
                           [](int, std::uint64_t) {});
            }),
            53);
}

#ifndef _WIN32
// A failed read closes the file before the failure goes on: with 16
// descriptors, 64 failed reads would use them all up otherwise.
TEST(WholeFileReadingTest, AFailedReadLeavesNoFileOpen) {
  TempDir dir;
  writeFile(dir.file("WP.DAT"), "x");
  HostPlatform host;
  FileSystem& files = *host.platform().fileSystem;
  const std::string name = dir.file("WP.DAT");
  struct Case {
    const char* name;
    std::function<void()> failedRead;
  } cases[] = {
      {"readOpenFile",
       [&] {
         readOpenFile(files, name,
                      [](int, std::uint64_t) { throw RunError(62); });
       }},
      {"readWholeFile",
       [&] {
         readWholeFile(files, name,
                       [](std::string_view) { throw RunError(62); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rlimit saved;
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low{16, saved.rlim_max};
    setrlimit(RLIMIT_NOFILE, &low);
    int failures = 0;
    for (int i = 0; i < 64; ++i) {
      if (errorOf(c.failedRead) == 62) ++failures;
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(failures, 64) << "a file was left open";
  }
}
#endif

}  // namespace
}  // namespace korvan
