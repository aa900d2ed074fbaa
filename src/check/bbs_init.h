// korvan --init DIR: makes DIR (or takes an empty one) a BBS directory that
// works as it stands: KORVAN.CFG with CR LF line ends and values that hold
// wherever DIR is (the help file and the white pages in DIR itself, no
// working copy), the sample help file for the adapters' users, and an empty
// white-pages file. It changes nothing when DIR holds any of the three.
#ifndef KORVAN_CHECK_BBS_INIT_H_
#define KORVAN_CHECK_BBS_INIT_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace korvan {

struct InitOutcome {
  bool made = false;
  // What was made and what to do next, or why nothing was, in plain words.
  std::string said;
};

InitOutcome initBbsDirectory(Platform& platform, std::string_view directory);

// The bytes of the sample help file (examples/bbs/KORVAN.REP), built in.
std::string_view sampleHelpFile();

}  // namespace korvan

#endif  // KORVAN_CHECK_BBS_INIT_H_
