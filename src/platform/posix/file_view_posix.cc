#include "platform/posix/file_view_posix.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include <mutex>

#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

// Where a bus error in this thread's scan of a view goes: set only while
// FileView::scanned runs the scan.
thread_local sigjmp_buf* scanGuard = nullptr;

// What the process had for SIGBUS before the catcher.
struct sigaction heldBusAction;

// A bus error outside a scan: to what was there before, as if the catcher
// had never been. A handler of its own is called; for the default (or for
// ignoring, which the system does not do for a fault) that action is put
// back: a fault then comes again on return and ends the process as it
// would have, and a signal that was sent is sent again.
void passOn(int number, siginfo_t* info, void* context) {
  if ((heldBusAction.sa_flags & SA_SIGINFO) != 0) {
    heldBusAction.sa_sigaction(number, info, context);
    return;
  }
  if (heldBusAction.sa_handler != SIG_DFL &&
      heldBusAction.sa_handler != SIG_IGN) {
    heldBusAction.sa_handler(number);
    return;
  }
  systemCalls().sigaction(number, &heldBusAction, nullptr);
  if (info == nullptr || info->si_code <= 0) systemCalls().raise(number);
}

extern "C" void onBusError(int number, siginfo_t* info, void* context) {
  if (scanGuard != nullptr) siglongjmp(*scanGuard, 1);
  passOn(number, info, context);
}

// Takes SIGBUS for the process once; false when it cannot be had. The
// signal is not held off while the catcher runs (SA_NODEFER), so the jump
// out of it leaves the thread's signal mask as the scan had it, with no
// system call to save and restore the mask at each scan.
bool catchBusErrors() {
  static std::once_flag once;
  static bool caught = false;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    caught = systemCalls().sigaction(SIGBUS, &action, &heldBusAction) == 0;
  });
  return caught;
}

class PosixFileView : public FileView {
 public:
  PosixFileView(char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  ~PosixFileView() override { systemCalls().munmap(bytes_, size_); }
  PosixFileView(const PosixFileView&) = delete;
  PosixFileView& operator=(const PosixFileView&) = delete;

  const char* bytes() const override { return bytes_; }

  // Nothing of this frame changes after sigsetjmp, so the jump back finds
  // it as it was.
  bool scanned(const std::function<void()>& scan) const override {
    sigjmp_buf guard;
    if (sigsetjmp(guard, 0) != 0) {
      scanGuard = nullptr;
      return false;
    }
    scanGuard = &guard;
    scan();
    scanGuard = nullptr;
    return true;
  }

  void release(std::size_t offset, std::size_t size) noexcept override {
    systemCalls().madvise(bytes_ + offset, size, MADV_DONTNEED);
  }

 private:
  char* bytes_;
  std::size_t size_;
};

}  // namespace

std::unique_ptr<FileView> viewOfFile(int fd, std::uint64_t offset,
                                     std::size_t size) {
  if (size == 0 || !catchBusErrors()) return nullptr;
  void* bytes = systemCalls().mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd,
                                   static_cast<off_t>(offset));
  if (bytes == MAP_FAILED) return nullptr;
  return std::make_unique<PosixFileView>(static_cast<char*>(bytes), size);
}

}  // namespace korvan
