// korvan-wp find: the records that hold a call as their TO address, and
// whether a listing counts them, as the sysop's answer to "why is this call
// not listed".
#ifndef KORVAN_WPTOOL_FIND_COMMAND_H_
#define KORVAN_WPTOOL_FIND_COMMAND_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "whitepages/whitepages_format.h"

namespace korvan {

struct FindRequest {
  std::string file;
  std::vector<std::string> calls;
};

// Writes one line to out for each record holding one of the calls, the
// calls in the order given, and one for a call in no record. Lines are
// written as records are found (the file is read once for each call). kSuccess
// when every call is in a record, kFailure otherwise or when the file cannot be
// read (said on errors).
int findCommand(const FindRequest& request, std::ostream& out,
                std::ostream& errors);

// Whether the record's TO address is the call, letters compared without
// regard to case, blanks at the end of either not counting (as a listing's
// address key does not count them).
bool holdsCall(RecordBytes record, std::string_view call);

// The line for record n holding the call: its addresses, type, status and
// whether a listing counts it as current.
Text foundLine(std::string_view call, std::uint64_t n, RecordBytes record,
               bool listingReadsIt);

// Whether a listing of a file of this length reads record n.
bool listingReads(std::uint64_t n, std::uint64_t fileLength);

}  // namespace korvan

#endif  // KORVAN_WPTOOL_FIND_COMMAND_H_
