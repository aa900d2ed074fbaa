// ERROR.LOG as the self-check reads it back: the newest entries, and for
// each error number what it means in a run and at which steps of a run it
// arises. An entry names no file but KORVAN.CFG (its format is fixed), so
// the steps are what tells the sysop where to look.
#ifndef KORVAN_CHECK_ERROR_LOG_ENTRIES_H_
#define KORVAN_CHECK_ERROR_LOG_ENTRIES_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace korvan {

struct LoggedFailure {
  int number = 0;
  // Whether the entry has its "Last file opened" line: without it the
  // failure came before KORVAN.CFG was read.
  bool afterConfiguration = false;
};

struct ErrorLogTail {
  std::uint64_t entries = 0;          // in the whole file
  std::vector<LoggedFailure> newest;  // newest first, at most the count
};

// Reads the named log through, keeping the newest count entries. Raises
// what the file system raises (53 when there is no log).
ErrorLogTail readErrorLogTail(FileSystem& fileSystem, std::string_view name,
                              std::size_t count);

// The steps of a run that open files, in their order.
enum class RunStep {
  kStaleReply,     // deleting the stale reply file, before KORVAN.CFG
  kConfiguration,  // reading KORVAN.CFG
  kWorkingCopy,    // copying line 2 to line 3
  kHelpFile,       // reading the help file for the help reply
  kReplyFile,      // writing the reply file
  kWhitePages,     // reading the white pages for a listing
};

struct FailureMeaning {
  std::string_view meaning;  // what the number means in a run
  // The steps at which a run meets it, most likely first; none when it is
  // no file's doing (out of memory).
  std::vector<RunStep> steps;
};

// For an entry without its "Last file opened" line, the steps are the
// stale reply file's alone.
FailureMeaning failureMeaning(const LoggedFailure& failure);

}  // namespace korvan

#endif  // KORVAN_CHECK_ERROR_LOG_ENTRIES_H_
