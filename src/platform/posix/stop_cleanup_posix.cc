#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/posix/system_calls_posix.h"
#include "platform/tool_services/stop_cleanup.h"

namespace korvan {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGHUP, SIGINT};

// Two slots, so that the handler always reads a whole path: a new path is
// written into the slot not in use, then made the one in use.
char slots[2][PATH_MAX];
std::atomic<int> slotInUse{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void onStop(int signal) {
  int savedErrno = errno;
  int slot = slotInUse.load();
  if (slot >= 0) systemCalls().unlink(slots[slot]);
  errno = savedErrno;
  // The handler was reset on entry: the signal now does what it would have.
  systemCalls().raise(signal);
}

void catchStopSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : kStopSignals) {
    struct sigaction before {};
    if (systemCalls().sigaction(signal, nullptr, &before) != 0 ||
        before.sa_handler == SIG_IGN) {
      continue;
    }
    systemCalls().sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void removeOnStop(std::string_view path) {
  if (path.empty() || path.size() >= PATH_MAX) {
    slotInUse.store(-1);
    return;
  }
  catchStopSignals();
  int slot = slotInUse.load() == 0 ? 1 : 0;
  std::memcpy(slots[slot], path.data(), path.size());
  slots[slot][path.size()] = '\0';
  slotInUse.store(slot);
}

std::vector<Text> removeStaleFiles(
    const std::function<bool(std::string_view name)>& matches,
    std::chrono::seconds age) {
  std::vector<Text> removed;
  DIR* directory = systemCalls().opendir(".");
  if (directory == nullptr) return removed;
  const auto before = std::chrono::system_clock::now() - age;
  while (dirent* entry = systemCalls().readdir(directory)) {
    std::string_view name = entry->d_name;
    struct stat info {};
    if (!matches(name) || systemCalls().lstat(entry->d_name, &info) != 0 ||
        S_ISDIR(info.st_mode) ||
        std::chrono::system_clock::from_time_t(info.st_mtime) >= before) {
      continue;
    }
    if (systemCalls().unlink(entry->d_name) == 0) removed.emplace_back(name);
  }
  systemCalls().closedir(directory);
  return removed;
}

}  // namespace korvan
