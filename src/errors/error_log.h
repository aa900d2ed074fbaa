// ERROR.LOG: one entry appended per trapped failure, never read or rewritten.
#ifndef KORVAN_ERRORS_ERROR_LOG_H_
#define KORVAN_ERRORS_ERROR_LOG_H_

#include <string_view>

#include "common/file_numbers.h"
#include "common/text.h"
#include "platform/file_table.h"

namespace korvan {

inline constexpr std::string_view kErrorLogName = "ERROR.LOG";
// How an entry's first line begins (the number follows), and its line that
// names the last file opened.
inline constexpr std::string_view kErrorLogEntryStart =
    "*** Korvan *** Execution error #";
inline constexpr std::string_view kErrorLogLastFile = "Last file opened ";

// The lines of one entry, each ended by CR LF: the error line, two empty
// lines, "Last file opened ..." when a file has been named, and a rule.
Text errorLogEntry(int number, std::string_view lastFileOpened);

// Appends the entry to ERROR.LOG under file number 6, in a single write.
void appendErrorLogEntry(FileTable& files, int number,
                         std::string_view lastFileOpened);

}  // namespace korvan

#endif  // KORVAN_ERRORS_ERROR_LOG_H_
