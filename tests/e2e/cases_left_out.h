// The cases of a table that this host (or this build) cannot arrange, such
// as a reply to /dev/full where there is none: each is left out of the run
// and named once the others have run, as the reason the test is marked
// skipped.
#ifndef KORVAN_TESTS_E2E_CASES_LEFT_OUT_H_
#define KORVAN_TESTS_E2E_CASES_LEFT_OUT_H_

#include <gtest/gtest.h>

#include <string>

namespace korvan::testing {

class CasesLeftOut {
 public:
  // True when the case is left out: the host lacks what it needs.
  bool leftOut(bool hostHasIt, const std::string& name, const char* reason) {
    if (hostHasIt) return false;
    names_.append(names_.empty() ? "" : "; ")
        .append(name)
        .append(" (")
        .append(reason)
        .append(")");
    return true;
  }

  // Marks the test skipped, naming the cases left out, if there are any.
  void report() const {
    if (names_.empty()) return;
    GTEST_SKIP() << "left out on this host: " << names_;
  }

 private:
  std::string names_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_CASES_LEFT_OUT_H_
