// What only a POSIX host lets a test set: a low limit of open files, which
// shows a file left open.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <string_view>

#include "check/whole_file_reading.h"
#include "common/run_error.h"
#include "platform/platform.h"
#include "support/run_error_number.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::errorOf;
using testing::TempDir;
using testing::writeFile;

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

}  // namespace
}  // namespace korvan
