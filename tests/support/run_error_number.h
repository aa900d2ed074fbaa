// The number of the run error an action raises, for tests of the error
// paths.
#ifndef KORVAN_TESTS_SUPPORT_RUN_ERROR_NUMBER_H_
#define KORVAN_TESTS_SUPPORT_RUN_ERROR_NUMBER_H_

#include <functional>

#include "common/run_error.h"

namespace korvan::testing {

// The RunError's number, or 0 when the action raises none.
inline int errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.number();
  }
  return 0;
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_RUN_ERROR_NUMBER_H_
