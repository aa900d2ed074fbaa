// korvan-pg's work: a PG program as FBB and BPQ run it,
//   korvan-pg CALL-SSID LEVEL FLAGS RECORD [WORD...]
// with the program's standard output sent to the user. At level 0 the words
// are what the user typed after the program's name; the host calls again at
// level 1, 2, ... with the user's next line while the program ends with
// exit code 1, and from level 1 on the last word ends in a CR.
#ifndef KORVAN_ADAPTERS_PG_PROGRAM_H_
#define KORVAN_ADAPTERS_PG_PROGRAM_H_

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "adapters/answerer.h"
#include "adapters/host_output.h"
#include "common/status.h"
#include "common/text.h"

namespace korvan {

struct PgCall {
  Text callSign;  // without SSID
  unsigned long level = 0;
  std::vector<Text> words;  // the trailing CR removed
};

// The call the arguments after the program's name give, or why there is
// none, in plain words.
StatusOr<PgCall> readPgCall(const std::vector<std::string_view>& arguments);

// How the output reaches the user through the host. LinBPQ turns each CR of
// a PG program's output into CR LF and passes every other byte to a telnet
// user as it is, so an FFh has to leave doubled to arrive as itself; FBB
// doubles FFh for its telnet users itself.
struct PgOutput {
  LineEnds lineEnds = LineEnds::kCrLf;
  bool ffDoubled = false;
};

// The exit codes the hosts know. Any other (2 and up) makes FBB disconnect
// the user.
inline constexpr int kPgDone = 0;       // back to the host's prompt
inline constexpr int kPgCallAgain = 1;  // the user's next line comes to us

// Answers the call on out and returns the exit code: words asking for a
// listing at level 0 get it and the program is done; from level 1 on the
// user stays while each line asks for a listing. No words at level 0 get the
// hint with its leaving word and open the conversation; words that ask for
// nothing, at any level, and an empty line in the conversation get the hint
// without it and end it (the hosts hand each line of a conversation to a
// shell first). A request korvan leaves no reply for gets the line kUnavailable
// and the user goes back to the host's prompt; the trouble is on errors.
// Everything sent goes in the form output says.
int answerPgCall(const PgCall& call, Answerer& answerer, std::ostream& out,
                 std::ostream& errors, PgOutput output = {});

// Arguments korvan-pg cannot read (a host set up wrongly): the problem and
// the usage on errors, kUnavailable to the user, and back to the prompt.
int refusePgArguments(std::string_view problem, std::ostream& out,
                      std::ostream& errors);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_PG_PROGRAM_H_
