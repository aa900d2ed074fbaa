// The host's platform keeps the standard streams open: each one the host
// left closed is on /dev/null once the platform stands, each open one is
// left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace korvan {
namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

// In a child: the streams of closedStreams closed, the others on a file of
// their own, then a platform; exits 0 when every stream is as it should be,
// else with the number of the first that is not, plus 10.
int childOutcome(const std::vector<int>& closedStreams,
                 const std::string& scratch) {
  pid_t child = fork();
  if (child == 0) {
    struct stat devNull {};
    if (stat("/dev/null", &devNull) != 0) _exit(99);
    struct stat before[3]{};
    for (int fd = 0; fd < 3; ++fd) {
      std::string path = scratch + "/stream" + std::to_string(fd);
      int opened = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
      if (opened < 0 || dup2(opened, fd) < 0) _exit(98);
      if (opened != fd) close(opened);
      if (fstat(fd, &before[fd]) != 0) _exit(97);
    }
    for (int fd : closedStreams) close(fd);
    {
      HostPlatform platform;
      for (int fd = 0; fd < 3; ++fd) {
        bool wasClosed = false;
        for (int c : closedStreams) wasClosed = wasClosed || c == fd;
        struct stat now {};
        if (fstat(fd, &now) != 0) _exit(10 + fd);
        if (!sameFile(now, wasClosed ? devNull : before[fd])) _exit(10 + fd);
      }
    }
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST(HostPlatformPosixTest, ClosedStandardStreamsAreOpenedOnDevNull) {
  char scratch[] = "/tmp/korvan-host-platform-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::vector<std::vector<int>> cases = {
      {}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2},
  };
  for (const std::vector<int>& closedStreams : cases) {
    SCOPED_TRACE(::testing::PrintToString(closedStreams));
    EXPECT_EQ(childOutcome(closedStreams, scratch), 0);
  }
  for (int fd = 0; fd < 3; ++fd) {
    unlink((std::string(scratch) + "/stream" + std::to_string(fd)).c_str());
  }
  rmdir(scratch);
}

}  // namespace
}  // namespace korvan
