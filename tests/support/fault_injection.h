// Makes one entry of the system-call table fail, the way a full disk, an
// exhausted process or a missing program makes it fail, for the life of one
// object:
//
//   FailCall<&SystemCalls::rename> refused(/*fromUse=*/1, EACCES);
//
// Uses of the call are counted from the guard's making. From the fromUse-th
// (1 = the next) on, every use fails with error err (an errno value, or a
// Windows error code on Windows), or only the next `failures` uses; the
// others go to the call the table held, which the guard puts back when it
// ends. Guards on different entries may live at once; one
// entry takes one guard at a time.
#ifndef KORVAN_TESTS_SUPPORT_FAULT_INJECTION_H_
#define KORVAN_TESTS_SUPPORT_FAULT_INJECTION_H_

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

#include "support/host_calls.h"

namespace korvan::testing {

// The function type of one entry, as int(int) for close.
template <typename Member>
struct EntryOf;
template <typename Function>
struct EntryOf<Function * SystemCalls::*> {
  using Type = Function;
};

// As many failures as there are uses.
inline constexpr int kEveryUse = std::numeric_limits<int>::max();

template <auto Entry,
          typename Function = typename EntryOf<decltype(Entry)>::Type>
class FailCall;

template <auto Entry, typename Result, typename... Args>
class FailCall<Entry, Result(Args...)> {
 public:
  FailCall(int fromUse, int err, int failures = kEveryUse)
      : fromUse_(fromUse), err_(err), failures_(failures) {
    if (active_ != nullptr) {
      std::fputs("FailCall: the call already fails for another guard\n",
                 stderr);
      std::abort();
    }
    active_ = this;
    held_ = systemCalls().*Entry;
    systemCalls().*Entry = &failing;
  }
  ~FailCall() {
    systemCalls().*Entry = held_;
    active_ = nullptr;
  }
  FailCall(const FailCall&) = delete;
  FailCall& operator=(const FailCall&) = delete;

  // Uses of the call since the guard was made, failed ones included.
  int uses() const { return uses_; }
  int failed() const { return std::clamp(uses_ - fromUse_ + 1, 0, failures_); }

 private:
  // The platform may call from more than one thread (a test's peer), so a
  // use is counted once and its number alone decides.
  static Result failing(Args... args) {
    FailCall& self = *active_;
    int use = ++self.uses_;
    if (use >= self.fromUse_ && use - self.fromUse_ < self.failures_) {
      setCallError(self.err_);
      return failedResult<Entry, Result>();
    }
    return self.held_(args...);
  }

  static inline FailCall* active_ = nullptr;
  Result (*held_)(Args...) = nullptr;
  const int fromUse_;
  const int err_;
  const int failures_;
  std::atomic<int> uses_ = 0;
};

// Runs an action once, just before the use-th use of one entry (counted
// from the guard's making), then makes the call as the table held it: what
// another process might do between two calls of the platform, done at a
// moment the test chooses. One entry takes one guard at a time (a FailCall
// on the same entry included).
//
//   BeforeCall<&SystemCalls::openat> swap(/*use=*/2, [&] { ... });
template <auto Entry,
          typename Function = typename EntryOf<decltype(Entry)>::Type>
class BeforeCall;

template <auto Entry, typename Result, typename... Args>
class BeforeCall<Entry, Result(Args...)> {
 public:
  BeforeCall(int use, std::function<void()> action)
      : use_(use), action_(std::move(action)) {
    if (active_ != nullptr) {
      std::fputs("BeforeCall: the call already has a guard\n", stderr);
      std::abort();
    }
    active_ = this;
    held_ = systemCalls().*Entry;
    systemCalls().*Entry = &calling;
  }
  ~BeforeCall() {
    systemCalls().*Entry = held_;
    active_ = nullptr;
  }
  BeforeCall(const BeforeCall&) = delete;
  BeforeCall& operator=(const BeforeCall&) = delete;

  // Whether the action has run.
  bool ran() const { return uses_ >= use_; }

 private:
  static Result calling(Args... args) {
    BeforeCall& self = *active_;
    if (++self.uses_ == self.use_) self.action_();
    return self.held_(args...);
  }

  static inline BeforeCall* active_ = nullptr;
  Result (*held_)(Args...) = nullptr;
  const int use_;
  const std::function<void()> action_;
  std::atomic<int> uses_ = 0;
};

// For a table of cases: the fault, made when its case runs and ended with
// the pointer it returns.
using FaultMaker = std::function<std::shared_ptr<void>()>;

template <auto Entry>
FaultMaker failCall(int fromUse, int err, int failures = kEveryUse) {
  return
      [=] { return std::make_shared<FailCall<Entry>>(fromUse, err, failures); };
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_FAULT_INJECTION_H_
