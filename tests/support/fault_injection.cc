#include "support/fault_injection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvan::testing {
namespace {

int writeCount = 0;
int writeFailFrom = 0;
int writeErrno = 0;
int openCount = 0;
int openFailAt = 0;
int openErrno = 0;
int unlinkErrno = 0;

ssize_t failingWrite(int fd, const void* buffer, size_t size) {
  // Fails from the chosen write onwards: with 3, two writes pass and the rest fail.
  if (++writeCount >= writeFailFrom) {
    errno = writeErrno;
    return -1;
  }
  return ::write(fd, buffer, size);
}

int failingOpen(const char* path, int flags, mode_t mode) {
  // Fails the chosen open alone; later ones reach the system again.
  if (++openCount == openFailAt) {
    errno = openErrno;
    return -1;
  }
  return ::open(path, flags, mode);
}

int failingUnlink(const char*) {
  errno = unlinkErrno;
  return -1;
}

}  // namespace

void FaultInjection::failWritesFrom(int nth, int err) {
  writeCount = 0;
  writeFailFrom = nth;
  writeErrno = err;
  systemCalls().write = failingWrite;
}

void FaultInjection::failOpen(int nth, int err) {
  openCount = 0;
  openFailAt = nth;
  openErrno = err;
  systemCalls().open = failingOpen;
}

void FaultInjection::failUnlink(int err) {
  unlinkErrno = err;
  systemCalls().unlink = failingUnlink;
}

int FaultInjection::writesSeen() { return writeCount; }

}  // namespace korvan::testing
