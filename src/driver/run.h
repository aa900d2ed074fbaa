// The values of one run, shared by every step of it, and the services the
// run works with. One Run exists per process.
#ifndef KORVAN_DRIVER_RUN_H_
#define KORVAN_DRIVER_RUN_H_

#include <optional>

#include "common/text.h"
#include "platform/console.h"
#include "platform/file_table.h"
#include "platform/platform.h"

namespace korvan {

struct RunValues {
  // From the request line.
  Text requestLine;
  Text replyFileName;
  Text callSign;  // may become the callbook's name for the user
  Text commandWord;
  Text argument;
  std::optional<CursorPosition> savedCursor;  // nothing without a screen
  Text signatureLine;
  // From the configuration.
  Text homeDirectory;
  Text whitePagesFilePath;  // may become the working-copy path
  Text workingCopyPath;
  Text sysopNote;
  Text lastFileOpened;  // named in every error-log entry
};

struct Run {
  explicit Run(Platform& host) : platform(host), files(*host.fileSystem) {}

  Platform& platform;
  FileTable files;
  RunValues values;
};

}  // namespace korvan

#endif  // KORVAN_DRIVER_RUN_H_
