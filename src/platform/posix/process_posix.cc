#include "platform/posix/process_posix.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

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

// A "Name: value kB" field of a /proc file's contents, in bytes, or
// nothing: the first line that begins with name, its number after blanks.
std::optional<std::int64_t> procField(std::string_view contents,
                                      std::string_view name) {
  for (std::size_t start = 0; start < contents.size();) {
    std::size_t end = std::min(contents.find('\n', start), contents.size());
    std::string_view line = contents.substr(start, end - start);
    start = end + 1;
    if (!line.starts_with(name)) continue;
    line.remove_prefix(name.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
    }
    long long kib = 0;
    auto [rest, failure] =
        std::from_chars(line.data(), line.data() + line.size(), kib);
    (void)rest;
    if (failure != std::errc()) return std::nullopt;
    return kib * 1024;
  }
  return std::nullopt;
}

// The process's own status (VmSize, VmData), read once, when first asked.
class OwnStatus {
 public:
  std::optional<std::int64_t> field(std::string_view name) {
    if (!contents_) contents_ = contentsOf("/proc/self/status");
    return procField(*contents_, name);
  }

 private:
  std::optional<std::string> contents_;
};

// Headroom left under a resource limit, given what the process uses now
// (the status field used, read only for a limit that is set).
std::int64_t headroom(int resource, OwnStatus& status, std::string_view used) {
  rlimit limit;
  if (systemCalls().getrlimit(resource, &limit) != 0 ||
      limit.rlim_cur == RLIM_INFINITY) {
    return kMemoryCap;
  }
  std::int64_t cap = static_cast<std::int64_t>(
      std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(INT64_MAX)));
  return std::max<std::int64_t>(0, cap - status.field(used).value_or(0));
}

}  // namespace

Text PosixProcess::environmentValue(std::string_view name) {
  const char* value = systemCalls().getenv(std::string(name).c_str());
  return value == nullptr ? Text() : Text(value);
}

std::int64_t PosixProcess::freeMemory() {
  std::int64_t available =
      procField(contentsOf("/proc/meminfo"), "MemAvailable:")
          .value_or(kMemoryCap);
  OwnStatus status;
  available = std::min(available, headroom(RLIMIT_AS, status, "VmSize:"));
  available = std::min(available, headroom(RLIMIT_DATA, status, "VmData:"));
  return std::clamp<std::int64_t>(available, 0, kMemoryCap);
}

}  // namespace korvan
