/*
 * Takes a run whose request and configuration values are filled in and carries it to its end.
 * dispatch first refreshes the working copy and checks the memory, then picks one reply: What,
 * help, information or search. The steps share RunValues and change it on the way: the white-pages
 * path may turn into the copy's path and the call sign into a name, and later steps read the
 * changed values.
 */
#include "driver/dispatcher.h"

#include "callbook/callbook.h"
#include "common/run_error.h"
#include "driver/fixed_replies.h"
#include "driver/help_reply.h"
#include "driver/run_ends.h"
#include "platform/command_interpreter.h"
#include "platform/console.h"
#include "platform/process.h"
#include "whitepages/search.h"

namespace korvan {
namespace {

constexpr std::string_view kCommandOutputFile = "KORVAN.TMP";

void refreshWorkingCopy(Run& run) {
  RunValues& values = run.values;
  if (values.whitePagesFilePath == values.workingCopyPath) return;
  // The fixed parts of the command take 5 + 1 + 14 = 20 characters, so the two paths together may
  // have 104; at 105 the run raises error 5 before anything is copied.
  if (copyCommandText(values.whitePagesFilePath, values.workingCopyPath)
          .size() > kLongestCommandText) {
    raiseError(kErrorIllegalFunctionCall);
  }
  run.platform.commandInterpreter->copyFile(
      values.whitePagesFilePath, values.workingCopyPath, kCommandOutputFile);
  // From here the search reads the copy, so this must follow the copying and precede
  // searchAndNote.
  values.whitePagesFilePath = values.workingCopyPath;
}

bool enoughMemory(Run& run) {
  return run.platform.process->freeMemory() >= kLeastFreeMemory;
}

void abortForMemory(Run& run) {
  run.platform.console->bell();
  run.platform.console->writeLine(" Insufficient memory available, aborting ");
  run.files.closeAll();
}

// The callbook's name for the user, or the call sign when it gives none. A
// host without a multiplex interrupt has no resident callbook.
void nameTheUser(Run& run) {
  if (run.platform.multiplex == nullptr) return;
  // The lookup works on callSign itself, so the old value has to be kept before the call to be put
  // back after it.
  Text savedCallSign = run.values.callSign;
  lookUpCallbookName(*run.platform.process, *run.platform.multiplex,
                     run.values.callSign);
  if (run.values.callSign.empty()) run.values.callSign = savedCallSign;
}

void appendSysopNote(Run& run) {
  if (run.values.sysopNote.empty()) return;
  FileTable& files = run.files;
  int number = files.lowestFree();
  // Append mode keeps what the search has already written; the note goes below it.
  files.open(number, run.values.replyFileName, FileMode::kAppend);
  files.writeLine(number, run.values.sysopNote);
  files.close(number);
}

void searchAndNote(Run& run) {
  const RunValues& values = run.values;
  searchWhitePages(run.files,
                   SearchRequest{values.whitePagesFilePath,
                                 values.replyFileName, values.callSign},
                   values.commandWord, values.argument);
  appendSysopNote(run);
}

}  // namespace

Text copyCommandText(const Text& whitePagesFilePath,
                     const Text& workingCopyPath) {
  constexpr std::string_view kCopy = "COPY ";
  constexpr std::string_view kOutput = " > KORVAN.TMP ";
  // The length is checked before the joining, so an overlong command raises 14 without being
  // built.
  checkTextLimit(kCopy.size() + whitePagesFilePath.size() + 1 +
                 workingCopyPath.size() + kOutput.size());
  return Text(kCopy) + whitePagesFilePath + " " + workingCopyPath +
         Text(kOutput);
}

void dispatch(Run& run) {
  refreshWorkingCopy(run);
  if (!enoughMemory(run)) {
    abortForMemory(run);
    return quietEnd(run);
  }
  const Text& argument = run.values.argument;
  if (run.values.commandWord.empty()) {
    writeWhatReply(run);
  } else {
    nameTheUser(run);
    // The request line was upper-cased when read, so "h" and "i" match too. Only the whole
    // argument counts: "HX" goes to the search.
    if (argument == "?" || argument == "H") {
      writeHelpReply(run);
    } else if (argument == "I") {
      writeInformationReply(run);
    } else {
      searchAndNote(run);
    }
  }
  // This also closes the reply file that the missing-help notice leaves open.
  normalEnd(run);
}

}  // namespace korvan
