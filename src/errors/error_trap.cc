/*
 * Reports a trapped failure on the console and then in the log, swallowing whatever is thrown on
 * the way, so the closing of files and the return of the cursor are still reached.
 */
#include "errors/error_trap.h"

#include "common/run_error.h"
#include "errors/error_log.h"
#include "errors/error_messages.h"

namespace korvan {
namespace {

constexpr CursorPosition kReportPosition{12, 12};

}  // namespace

Text errorReportLine(int number) {
  return "Execution Error #" + numberItem(number) + " " +
         Text(errorMessage(number));
}

void handleTrappedFailure(int number, const TrapScene& scene) noexcept {
  try {
    scene.console.clearScreen();
    scene.console.placeCursor(kReportPosition);
    scene.console.writeLine(errorReportLine(number));
    scene.files.closeAllQuietly();
    scene.console.bell();
    appendErrorLogEntry(scene.files, number, scene.lastFileOpened);
  } catch (...) {
    // The log cannot be written: the run ends with what the console shows.
  }
  // Runs a second time because a throw above may have skipped the first close or left the log
  // open.
  scene.files.closeAllQuietly();
  try {
    if (scene.savedCursor) scene.console.placeCursor(*scene.savedCursor);
  } catch (...) {
  }
}

}  // namespace korvan
