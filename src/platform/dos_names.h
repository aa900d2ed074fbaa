// The DOS name rules every host keeps alike: which names no DOS file may
// have, and the error number each such name raises. How a name then becomes
// a host path is each host's own (dos_names_posix.h, dos_names_win32.h).
#ifndef KORVAN_PLATFORM_DOS_NAMES_H_
#define KORVAN_PLATFORM_DOS_NAMES_H_

#include <string>
#include <string_view>

namespace korvan {

enum class DosNameProblem {
  kNone,
  kEmpty,        // no name at all (52)
  kInvalid,      // wildcards, redirection, control characters, or a ":"
                 // that is no drive prefix (64)
  kDrivePrefix,  // "C:" and the like, on a host without drives (76)
};

// What, if anything, makes name unusable as a file name.
DosNameProblem dosNameProblem(std::string_view name);

// Raises the error number of dosNameProblem(name), if any.
void checkDosName(std::string_view name);

// The problem in plain words, for the sysop's self-check; empty for none.
std::string dosNameProblemText(std::string_view name);

// Whether a drive prefix such as "C:" names a real drive here. Each host's
// file defines it.
bool hostHasDrives();

}  // namespace korvan

#endif  // KORVAN_PLATFORM_DOS_NAMES_H_
