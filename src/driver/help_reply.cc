#include "driver/help_reply.h"

#include "common/file_numbers.h"
#include "platform/file_system.h"

namespace korvan {
namespace {

constexpr int kReplyFile = kHelpReplyFileNumber;
constexpr int kHelpFile = kHelpFileNumber;

// The help file is streamed: one line is held at a time.
void copyHelpFile(FileTable& files, const Text& helpFilePath) {
  files.open(kHelpFile, helpFilePath, FileMode::kInput);
  while (!files.atEnd(kHelpFile)) {
    files.writeLine(kReplyFile, files.readLine(kHelpFile));
  }
  files.close(kHelpFile);
}

}  // namespace

void writeHelpReply(Run& run) {
  FileTable& files = run.files;
  const RunValues& values = run.values;
  files.close(kReplyFile);
  files.open(kReplyFile, values.replyFileName, FileMode::kAppend);
  // No separator is put between the two: the home directory ends with its
  // own, or is empty for the current directory.
  checkTextLimit(values.homeDirectory.size() + kHelpFileName.size());
  Text helpFilePath = values.homeDirectory + Text(kHelpFileName);
  if (!run.platform.fileSystem->findNormalFile(helpFilePath).empty()) {
    copyHelpFile(files, helpFilePath);
    files.writeLine(kReplyFile, values.signatureLine);
    files.close(kReplyFile);
    return;
  }
  files.writeLine(kReplyFile, kMissingHelpNotice);
  files.writeLine(kReplyFile, "");
  if (!values.sysopNote.empty()) files.writeLine(kReplyFile, values.sysopNote);
  files.writeLine(kReplyFile, values.signatureLine);
}

}  // namespace korvan
