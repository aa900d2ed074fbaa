// The error trap: every failure of a run ends here. It reports the failure
// on the console, appends an entry to ERROR.LOG and puts the cursor back.
// A failure inside the trap never enters it again.
#ifndef KORVAN_ERRORS_ERROR_TRAP_H_
#define KORVAN_ERRORS_ERROR_TRAP_H_

#include <optional>
#include <string_view>

#include "common/text.h"
#include "platform/console.h"
#include "platform/file_table.h"

namespace korvan {

// The console report: "Execution Error # 53  File NOT found".
Text errorReportLine(int number);

struct TrapScene {
  Console& console;
  FileTable& files;
  std::string_view lastFileOpened;
  std::optional<CursorPosition> savedCursor;
};

// Handles a trapped failure; the run ends when it returns.
void handleTrappedFailure(int number, const TrapScene& scene) noexcept;

}  // namespace korvan

#endif  // KORVAN_ERRORS_ERROR_TRAP_H_
