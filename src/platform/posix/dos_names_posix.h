// DOS names on a POSIX file system, which has no drives. A name is resolved
// component by component: an exact match first, otherwise the first name in
// byte order that matches without regard to letter case; a component that
// matches nothing keeps the spelling it was given (so a created file gets that
// name).
#ifndef KORVAN_PLATFORM_POSIX_DOS_NAMES_POSIX_H_
#define KORVAN_PLATFORM_POSIX_DOS_NAMES_POSIX_H_

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/dos_names.h"

namespace korvan {

// A DOS name resolved, with what the resolving saw of the path's last
// component, so that a caller need not look at it again.
struct ResolvedDosName {
  enum class Seen {
    kUnknown,  // not looked at as it stands
    kMissing,  // nothing there, in any letter case
    kFound,    // there; info is what lstat told of it
  };
  std::string path;
  Seen seen = Seen::kUnknown;
  struct stat info {};
};

// The POSIX path that the DOS name stands for. The name must have no problem.
ResolvedDosName lookUpDosName(std::string_view name);
std::string resolveDosName(std::string_view name);

// Within a run, the look-ups keep what they read of a directory and what
// lstat told of a name, so that the run reads each directory once, until it
// changes one: every create, remove or rename the run makes forgets it all.
// Each thread runs its own runs; nothing is kept from one run to the next.
void beginDirectoryMemory();
void endDirectoryMemory();
void forgetDirectoryMemory();

// The last component of a POSIX path.
std::string_view baseName(std::string_view path);
// The directory that holds what a POSIX path names: "." for a bare name.
std::string directoryOf(const std::string& path);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_DOS_NAMES_POSIX_H_
