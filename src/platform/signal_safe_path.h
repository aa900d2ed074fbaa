// A path that a signal handler (or Windows' console handler) may read while
// the program changes it: a new path is written into the slot not in use,
// then made the one in use, so that the handler always reads a whole path.
// One thread changes it.
#ifndef KORVAN_PLATFORM_SIGNAL_SAFE_PATH_H_
#define KORVAN_PLATFORM_SIGNAL_SAFE_PATH_H_

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace korvan {

template <typename Char, std::size_t kLongest>
class SignalSafePath {
 public:
  static_assert(std::atomic<int>::is_always_lock_free);

  // The empty path, or one of kLongest characters or more: none.
  void set(std::basic_string_view<Char> path) {
    if (path.empty() || path.size() >= kLongest) {
      inUse_.store(-1);
      return;
    }
    int slot = inUse_.load() == 0 ? 1 : 0;
    std::copy(path.begin(), path.end(), slots_[slot].begin());
    slots_[slot][path.size()] = Char{};
    inUse_.store(slot);
  }
  // The path, or null for none.
  const Char* get() const {
    int slot = inUse_.load();
    return slot >= 0 ? slots_[slot].data() : nullptr;
  }

 private:
  std::array<std::array<Char, kLongest>, 2> slots_{};
  std::atomic<int> inUse_{-1};
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_SIGNAL_SAFE_PATH_H_
