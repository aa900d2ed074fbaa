// "It worked, or why not": what a host service of the tools, or an adapter's
// step, gives back (korvan's run raises RunError to its one trap instead).
// Why not is told in plain words, for the program to say on standard error.
// The result must be looked at: dropping one is a compile error.
#ifndef KORVAN_COMMON_STATUS_H_
#define KORVAN_COMMON_STATUS_H_

#include <optional>
#include <string_view>
#include <utility>

#include "common/text.h"

namespace korvan {

class [[nodiscard]] Status {
 public:
  static Status ok() { return Status(); }
  // The trouble in plain words; empty words are told as "trouble".
  static Status trouble(Text words) {
    return Status(words.empty() ? Text("trouble") : std::move(words));
  }

  bool isOk() const { return words_.empty(); }
  // Why not; empty when it worked.
  const Text& words() const { return words_; }

 private:
  Status() = default;
  explicit Status(Text words) : words_(std::move(words)) {}

  Text words_;
};

// A value, or why there is none: what a step gives back that makes
// something or fails. Built from the value or from a Status in trouble (an
// ok Status without a value is told as "trouble").
template <typename T>
class [[nodiscard]] StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}
  StatusOr(Status trouble)
      : status_(trouble.isOk() ? Status::trouble("") : std::move(trouble)) {}

  bool isOk() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  // The value; only when isOk().
  T& value() { return *value_; }
  const T& value() const { return *value_; }

 private:
  std::optional<T> value_;
  Status status_ = Status::ok();
};

}  // namespace korvan

#endif  // KORVAN_COMMON_STATUS_H_
