// The permissions a file this program makes gets: those the sysop's umask
// leaves, as the umask stood when the program started. The umask is read
// once, before main, and never set again: a program that serves several
// users at once (korvan-session --listen) must not change what the whole
// process does while a session makes a file.
#ifndef KORVAN_PLATFORM_POSIX_NEW_FILE_MODE_POSIX_H_
#define KORVAN_PLATFORM_POSIX_NEW_FILE_MODE_POSIX_H_

#include <sys/types.h>

namespace korvan {

// wanted, less what the umask at the program's start takes away.
mode_t newFileMode(mode_t wanted = 0666);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_NEW_FILE_MODE_POSIX_H_
