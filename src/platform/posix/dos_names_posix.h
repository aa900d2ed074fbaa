// DOS names on a POSIX file system, which has no drives. A name is resolved
// component by component: an exact match first, otherwise the first name in
// byte order that matches without regard to letter case; a component that
// matches nothing keeps the spelling it was given (so a created file gets that
// name).
#ifndef KORVAN_PLATFORM_POSIX_DOS_NAMES_POSIX_H_
#define KORVAN_PLATFORM_POSIX_DOS_NAMES_POSIX_H_

#include <string>
#include <string_view>

#include "platform/dos_names.h"

namespace korvan {

// The POSIX path that the DOS name stands for. The name must have no problem.
std::string resolveDosName(std::string_view name);

// The last component of a POSIX path.
std::string_view baseName(std::string_view path);
// The directory that holds what a POSIX path names: "." for a bare name.
std::string directoryOf(const std::string& path);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_DOS_NAMES_POSIX_H_
