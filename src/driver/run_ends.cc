/*
 * Closes files before moving the cursor, which stays put when none was saved.
 */
#include "driver/run_ends.h"

namespace korvan {

void normalEnd(Run& run) {
  run.files.closeAll();
  if (run.values.savedCursor) {
    run.platform.console->placeCursor(*run.values.savedCursor);
  }
}

void quietEnd(Run& run) { run.files.closeAll(); }

}  // namespace korvan
