/*
 * Drives one run from the command tail to its exit number. performRun fills RunValues step by step
 * and leaves early when the request cannot be answered or the configuration is missing or short;
 * otherwise dispatch answers and ends the run. A RunError or a failed allocation from any step
 * unwinds to runKorvan, which turns it into an error number and hands it to the trap together with
 * the open files and the saved cursor.
 */
#include "driver/run_cycle.h"

#include <new>

#include "common/run_error.h"
#include "driver/configuration.h"
#include "driver/dispatcher.h"
#include "driver/request_line.h"
#include "driver/run.h"
#include "driver/run_ends.h"
#include "driver/signature.h"
#include "errors/error_trap.h"
#include "platform/file_system.h"

namespace korvan {
namespace {

// Where the cursor stood when the run began; row 24 is kept as 25.
std::optional<CursorPosition> saveCursor(Console& console) {
  std::optional<CursorPosition> position = console.cursor();
  if (position && position->row == 24) position->row = 25;
  return position;
}

// A link in the reply file's place goes too (not what it leads to), so that
// the reply is never written through one.
void deleteStaleReply(FileSystem& fileSystem, const Text& replyFileName) {
  // The test covers links as well as normal files; with neither in place there is nothing to
  // remove.
  if (fileSystem.isLinkOrNormalFile(replyFileName)) {
    fileSystem.remove(replyFileName);
  }
}

// The configuration is taken by value, so its texts can be moved out instead of copied.
void takeConfiguration(RunValues& values, Configuration configuration) {
  values.homeDirectory = std::move(configuration.homeDirectory);
  values.whitePagesFilePath = std::move(configuration.whitePagesFilePath);
  values.workingCopyPath = std::move(configuration.workingCopyPath);
  values.sysopNote = std::move(configuration.sysopNote);
}

void configurationFailure(Run& run) {
  Console& console = *run.platform.console;
  console.bell();
  console.writeLine(setupFileMessage(run.values.lastFileOpened));
  run.files.closeAllQuietly();
}

void performRun(Run& run, std::string_view commandTail) {
  RunValues& values = run.values;
  values.savedCursor = saveCursor(*run.platform.console);
  values.requestLine = readRequestLine(commandTail);
  RequestFields fields = scanRequestLine(values.requestLine);
  values.replyFileName = fields.replyFileName;
  deleteStaleReply(*run.platform.fileSystem, values.replyFileName);
  // The stale reply is deleted before this exit, so a line without "*" or "@" does not leave an
  // earlier run's answer behind.
  if (!fields.answerable) return quietEnd(run);
  values.callSign = std::move(fields.callSign);
  values.commandWord = std::move(fields.commandWord);
  values.argument = std::move(fields.argument);
  values.signatureLine = signatureLine();

  // Set before the file is opened, so that both the setup message and the trap can name it if
  // reading fails.
  values.lastFileOpened = Text(kConfigurationFileName);
  std::optional<Configuration> configuration =
      readConfiguration(*run.platform.fileSystem, run.files);
  if (!configuration) return configurationFailure(run);
  takeConfiguration(values, std::move(*configuration));

  dispatch(run);
}

// The file system knows a run from its start to its end, the error trap's
// work included.
class RunOnFileSystem {
 public:
  explicit RunOnFileSystem(FileSystem& fileSystem) : fileSystem_(fileSystem) {
    fileSystem_.beginRun();
  }
  ~RunOnFileSystem() { fileSystem_.endRun(); }
  RunOnFileSystem(const RunOnFileSystem&) = delete;
  RunOnFileSystem& operator=(const RunOnFileSystem&) = delete;

 private:
  FileSystem& fileSystem_;
};

}  // namespace

int runKorvan(Platform& platform, std::string_view commandTail) {
  // Declared before the Run, so it is destroyed after it: endRun comes once the file table is
  // gone, on both returns.
  RunOnFileSystem runOnFileSystem(*platform.fileSystem);
  // The Run lives outside the try block because the trap still needs its files, last file name and
  // cursor after the unwinding.
  Run run(platform);
  int failure = 0;
  try {
    performRun(run, commandTail);
    // Zero also covers the quiet end, a configuration failure and too little memory, since these
    // return without raising.
    return 0;
  } catch (const RunError& error) {
    failure = error.number();
  } catch (const std::bad_alloc&) {
    // A failed allocation carries no number of its own and is reported as error 7.
    failure = kErrorOutOfMemory;
  }
  handleTrappedFailure(
      failure, TrapScene{*platform.console, run.files,
                         run.values.lastFileOpened, run.values.savedCursor});
  return failure;
}

}  // namespace korvan
