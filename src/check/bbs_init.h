// korvan --init DIR [--host HOST]: makes DIR (or takes an empty one) a BBS
// directory that works as it stands: KORVAN.CFG with CR LF line ends and
// values that hold wherever DIR is (the help file and the white pages in DIR
// itself, no working copy), the sample help file for the users of the host's
// adapters, and an empty white-pages file. It changes nothing when DIR holds
// any of the three.
#ifndef KORVAN_CHECK_BBS_INIT_H_
#define KORVAN_CHECK_BBS_INIT_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace korvan {

// The sample help files: the one for the users of every adapter
// (examples/bbs/KORVAN.REP), and those of examples/hosts/, each telling
// only the way its host's users reach Korvan.
enum class SampleHelp {
  kAnyHost,  // PG KORVAN, a session, a message to KORVAN
  kFbb,      // a private message to KORVAN (korvan-mail)
  kBpq,      // the node's command (korvan-session)
  kJnos,     // the mailbox's command (korvan-session)
};

// The host a BBS directory is made for: its sample help file and the
// import that fills its white pages.
struct InitHost {
  std::string_view name;  // as --host takes it
  SampleHelp help;
  std::string_view importFrom;  // korvan-wp import --from ...
  std::string_view hostFile;    // where the host keeps its white pages
};

// The host of that --host name; nothing for a name no host has.
std::optional<InitHost> initHostNamed(std::string_view name);
// The names --host takes: "fbb, bpq, bpq32 or jnos".
std::string initHostNames();
// Without --host: the help for every adapter and FBB's import as the
// example.
InitHost anyInitHost();

struct InitOutcome {
  bool made = false;
  // What was made and what to do next, or why nothing was, in plain words.
  std::string said;
};

InitOutcome initBbsDirectory(Platform& platform, std::string_view directory,
                             const InitHost& host = anyInitHost());

// The bytes of a sample help file, built in.
std::string_view sampleHelpFile(SampleHelp sample = SampleHelp::kAnyHost);

}  // namespace korvan

#endif  // KORVAN_CHECK_BBS_INIT_H_
