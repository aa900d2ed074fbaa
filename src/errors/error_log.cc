#include "errors/error_log.h"

namespace korvan {

Text errorLogEntry(int number, std::string_view lastFileOpened) {
  Text entry = Text(kErrorLogEntryStart) + numberInText(number);
  entry += kLineEnd;
  entry += kLineEnd;
  entry += kLineEnd;
  if (!lastFileOpened.empty()) {
    entry += kErrorLogLastFile;
    entry += lastFileOpened;
    entry += kLineEnd;
  }
  entry += Text(66, '-');
  entry += kLineEnd;
  return entry;
}

void appendErrorLogEntry(FileTable& files, int number,
                         std::string_view lastFileOpened) {
  files.open(kErrorLogFileNumber, kErrorLogName, FileMode::kAppend);
  // The whole entry goes out at close as one write, so entries of runs that
  // fail at the same moment never interleave.
  files.write(kErrorLogFileNumber, errorLogEntry(number, lastFileOpened));
  files.close(kErrorLogFileNumber);
}

}  // namespace korvan
