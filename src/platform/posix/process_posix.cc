#include "platform/posix/process_posix.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>
#include <string>

#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

// The whole of a small file, or nothing when it cannot be read.
std::string contentsOf(const char* file) {
  std::string contents;
  int fd = systemCalls().open(file, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return contents;
  char chunk[4096];
  for (;;) {
    ssize_t got = systemCalls().read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    contents.append(chunk, static_cast<std::size_t>(got));
  }
  systemCalls().close(fd);
  return contents;
}

// A "Name: value kB" field of a /proc file, in bytes, or nothing.
std::optional<std::int64_t> procField(const char* file, std::string_view name) {
  std::istringstream in(contentsOf(file));
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, name.size(), name) != 0) continue;
    try {
      return std::stoll(line.substr(name.size())) * 1024;
    } catch (...) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Headroom left under a resource limit, given what the process uses now.
std::int64_t headroom(int resource, std::optional<std::int64_t> used) {
  rlimit limit;
  if (systemCalls().getrlimit(resource, &limit) != 0 ||
      limit.rlim_cur == RLIM_INFINITY) {
    return kMemoryCap;
  }
  std::int64_t cap = static_cast<std::int64_t>(
      std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(INT64_MAX)));
  return std::max<std::int64_t>(0, cap - used.value_or(0));
}

}  // namespace

Text PosixProcess::environmentValue(std::string_view name) {
  const char* value = systemCalls().getenv(std::string(name).c_str());
  return value == nullptr ? Text() : Text(value);
}

std::int64_t PosixProcess::freeMemory() {
  std::int64_t available =
      procField("/proc/meminfo", "MemAvailable:").value_or(kMemoryCap);
  available =
      std::min(available,
               headroom(RLIMIT_AS, procField("/proc/self/status", "VmSize:")));
  available = std::min(
      available,
      headroom(RLIMIT_DATA, procField("/proc/self/status", "VmData:")));
  return std::clamp<std::int64_t>(available, 0, kMemoryCap);
}

}  // namespace korvan
