/*
 * Sorts a name into one DosNameProblem, from which checkDosName raises an error and
 * dosNameProblemText makes a sentence. Both go through dosNameProblem, so the two cannot disagree
 * about a name; what differs between hosts comes in through hostHasDrives.
 */
#include "platform/dos_names.h"

#include "common/run_error.h"

namespace korvan {
namespace {

// Characters that no DOS file name may hold, ":" among them: a drive
// prefix's is let through apart.
bool isForbiddenInName(unsigned char c) {
  // Taking the byte as unsigned keeps 80h to FFh out of the control-character test below, where a
  // signed char would be negative and so less than 32.
  switch (c) {
    case '*':
    case '?':
    case '<':
    case '>':
    case '|':
    case '"':
    case ':':
      return true;
    default:
      return c < 32;
  }
}

bool hasDrivePrefix(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') ||
          (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

DosNameProblem dosNameProblem(std::string_view name) {
  if (name.empty()) return DosNameProblem::kEmpty;
  bool drive = hasDrivePrefix(name);
  // This comes before the character check, so on a host without drives "C:a*b" is reported for its
  // prefix, not its "*".
  if (drive && !hostHasDrives()) return DosNameProblem::kDrivePrefix;
  // Starting at 2 lets only the prefix's own ":" through: with drives "C:a:b" is invalid for its
  // second colon, and "1:a" is invalid everywhere, as "1" is no drive letter.
  for (std::size_t i = drive ? 2 : 0; i < name.size(); ++i) {
    if (isForbiddenInName(static_cast<unsigned char>(name[i]))) {
      return DosNameProblem::kInvalid;
    }
  }
  return DosNameProblem::kNone;
}

void checkDosName(std::string_view name) {
  // No case after kNone has a break, so each relies on raiseError not returning.
  switch (dosNameProblem(name)) {
    case DosNameProblem::kNone:
      return;
    case DosNameProblem::kEmpty:
      raiseError(kErrorBadFileNameOrNumber);
    case DosNameProblem::kInvalid:
      raiseError(kErrorBadFileName);
    case DosNameProblem::kDrivePrefix:
      raiseError(kErrorPathNotFound);
  }
}

std::string dosNameProblemText(std::string_view name) {
  switch (dosNameProblem(name)) {
    case DosNameProblem::kNone:
      return {};
    case DosNameProblem::kEmpty:
      return "the name is empty";
    case DosNameProblem::kInvalid:
      return hostHasDrives()
                 ? "the name holds a character no DOS name may hold "
                   "(* ? < > | \" or a control character, or a : that is no "
                   "drive prefix)"
                 : "the name holds a character no DOS name may hold "
                   "(* ? < > | \" : or a control character)";
    case DosNameProblem::kDrivePrefix:
      return "a drive prefix such as C: names no directory on this host";
  }
  return {};
}

}  // namespace korvan
