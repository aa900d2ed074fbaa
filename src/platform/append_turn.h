// How every host begins an append, as DOS programs did: runs that append to
// one file at the same moment, as failing runs do to ERROR.LOG, take turns,
// and writing starts at a Ctrl-Z among the file's last bytes. Each host
// gives the primitives (a lock tried once, a pause, a read of the last
// bytes); the rules are here.
#ifndef KORVAN_PLATFORM_APPEND_TURN_H_
#define KORVAN_PLATFORM_APPEND_TURN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace korvan {

// How many of a file's last bytes are searched for a Ctrl-Z.
inline constexpr std::size_t kCtrlZWindow = 128;
// How often an append tries for its turn, and the pause between tries: a
// turn that another program keeps for more than a second is not waited for.
inline constexpr int kAppendLockTries = 200;
inline constexpr int kAppendLockPauseMilliseconds = 5;

enum class TurnTry {
  kTaken,    // the turn is this run's until the file is closed
  kBusy,     // another run holds it now
  kNoLocks,  // the file takes no locks: appending goes on without a turn
};

// Tries for the turn until it is taken, the file takes no locks, or the
// tries are spent (appending then goes on all the same).
void takeAppendTurn(const std::function<TurnTry()>& tryOnce,
                    const std::function<void()>& pause);

// Where the window of a file of size bytes begins.
std::uint64_t ctrlZWindowStart(std::uint64_t size);

// Where appending starts, given the bytes of the window read from its
// start: at the first Ctrl-Z among them, or nothing (at the end). An earlier
// Ctrl-Z never causes older text to be written over.
std::optional<std::uint64_t> appendStartInWindow(std::uint64_t windowStart,
                                                 std::string_view window);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_APPEND_TURN_H_
