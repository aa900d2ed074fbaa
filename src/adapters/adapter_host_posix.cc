/*
 * Does the file, directory and process-number work of an adapter through POSIX calls. Reading,
 * removing and entering a directory report failure as a text with the path and the system's
 * reason, and success as an empty text.
 */
#include "adapters/adapter_host_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace korvan {
namespace {

// Reads errno, so it must be called before anything else that could change it.
Text trouble(std::string_view what, std::string_view path) {
  Text text(what);
  return text.append(" ").append(path).append(": ").append(
      std::strerror(errno));
}

}  // namespace

// On success content is replaced. If the open fails it is left as it was; if a read fails it holds
// what was read so far.
Text PosixAdapterHost::readFile(std::string_view path, Text& content) {
  std::string name(path);
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return trouble("cannot open", path);
  content.clear();
  char buffer[16384];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any byte came; it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The text is made before close, which may set errno itself.
      Text problem = trouble("cannot read", path);
      ::close(fd);
      return problem;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return {};
}

Text PosixAdapterHost::removeFile(std::string_view path) {
  std::string name(path);
  if (::unlink(name.c_str()) != 0) return trouble("cannot remove", path);
  return {};
}

Text PosixAdapterHost::enterDirectory(std::string_view path) {
  std::string name(path);
  if (::chdir(name.c_str()) != 0) {
    return trouble("cannot enter the BBS directory", path);
  }
  return {};
}

Text PosixAdapterHost::absolutePath(std::string_view path) {
  if (!path.empty() && path[0] == '/') return Text(path);
  char here[PATH_MAX];
  // Without a known working directory the path is returned still relative.
  if (::getcwd(here, sizeof here) == nullptr) return Text(path);
  return Text(here) + "/" + Text(path);
}

unsigned long PosixAdapterHost::processNumber() {
  return static_cast<unsigned long>(::getpid());
}

}  // namespace korvan
