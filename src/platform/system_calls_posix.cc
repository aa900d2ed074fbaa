/*
 * Fills the table with the C library's functions and keeps a changeable copy that
 * restoreSystemCalls resets.
 */
#include "platform/system_calls_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvan {
namespace {

int openFile(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

// Entries go by position and must follow the struct's order: stat and lstat swapped would still
// compile.
constexpr SystemCalls kRealCalls = {
    openFile,     ::close,  ::read,    ::pread, ::write,  ::lseek,
    ::ftruncate,  ::fstat,  ::stat,    ::lstat, ::unlink, ::opendir,
    ::mkdir,      ::socket, ::connect, ::bind,  ::listen, ::accept4,
    ::getsockopt, ::send,   ::recv,    ::poll,  ::flock,
};

SystemCalls calls = kRealCalls;

}  // namespace

SystemCalls& systemCalls() { return calls; }

void restoreSystemCalls() { calls = kRealCalls; }

}  // namespace korvan
