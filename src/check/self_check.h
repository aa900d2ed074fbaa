// korvan --check: what a sysop runs in the BBS directory after setting up,
// or when users get odd replies. It reads KORVAN.CFG as a run would and says,
// one line each, what a run would find: the line ends of the text files, the
// configuration values, every path as it resolves on this host, the
// white-pages records (and whether they are a host's own file instead), the
// working copy's command, the resident callbook, and last the newest
// ERROR.LOG entries with the file a run would open at their step. Each
// finding comes once. It creates, deletes and writes nothing.
#ifndef KORVAN_CHECK_SELF_CHECK_H_
#define KORVAN_CHECK_SELF_CHECK_H_

#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/platform.h"

namespace korvan {

enum class Verdict {
  kFine,     // as a run needs it
  kNote,     // worth knowing; a run works
  kWarning,  // a run works but answers with nothing the sysop means to give
  kProblem,  // a run fails, or answers otherwise than the sysop means
};

struct CheckLine {
  Verdict verdict;
  std::string subject;  // what was looked at: "KORVAN.CFG", "line 2", ...
  std::string finding;  // what was found, in plain words
};

struct CheckReport {
  std::vector<CheckLine> lines;
  bool runWouldWork() const;
};

// Checks the BBS directory that is the current directory. With a call
// sign, the resident callbook is asked for its name too.
CheckReport checkBbsDirectory(Platform& platform,
                              const std::optional<Text>& callSign);

// "ok       subject: finding", "note     ...", "WARNING  ...",
// "PROBLEM  ...".
std::string formatCheckLine(const CheckLine& line);

}  // namespace korvan

#endif  // KORVAN_CHECK_SELF_CHECK_H_
