// Makes chosen system calls fail for the life of one object, in the way a
// full disk or an exhausted process would.
#ifndef KORVAN_TESTS_SUPPORT_FAULT_INJECTION_H_
#define KORVAN_TESTS_SUPPORT_FAULT_INJECTION_H_

#include "platform/system_calls_posix.h"

namespace korvan::testing {

class FaultInjection {
 public:
  FaultInjection() = default;
  ~FaultInjection() { restoreSystemCalls(); }
  FaultInjection(const FaultInjection&) = delete;
  FaultInjection& operator=(const FaultInjection&) = delete;

  // The nth write from now on (1 = the next) and every later one fail.
  void failWritesFrom(int nth, int err);
  // The nth open from now on fails, once.
  void failOpen(int nth, int err);
  // Every unlink fails.
  void failUnlink(int err);

  static int writesSeen();
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_FAULT_INJECTION_H_
