/*
 * Writes the replies whose wording is built in, each into the file named by replyFileName. The
 * information reply is first built as a list of lines from the run's values and then written out,
 * so its content can be had without touching a file.
 */
#include "driver/fixed_replies.h"

#include "common/file_numbers.h"
#include "common/version.h"

namespace korvan {
namespace {

constexpr int kInformationFile = kInformationReplyFileNumber;

}  // namespace

void writeWhatReply(Run& run) {
  FileTable& files = run.files;
  // Number 1 may still be taken: the configuration file stays open when its fourth line is empty.
  int number = files.lowestFree();
  files.open(number, run.values.replyFileName, FileMode::kOutput);
  files.writeLine(number, "*** What ?");
  files.writeLine(number, "WP ? for help");
  files.close(number);
}

std::vector<Text> informationReplyLines(const RunValues& values) {
  std::vector<Text> lines = {
      "Your sysop  has provided this Real Time address listing server for "
      "your",
      "enjoyment and use, " + values.callSign,
      "Please direct any suggestions to him or her in a message to SP SYSOP ",
      "Or contact:",
      "  October to March: the Korvan project, through its issue tracker",
      "  April to September: the Korvan project, through its mailing list",
      "Korvan Real Time Address Listing Server v" KORVAN_VERSION
      " (c) 2026 the Korvan project",
      "Provided at no cost to the Amateur Radio Community",
      "Developed by the Korvan project for packet-radio BBSs on Linux and "
      "Windows",
      "Made for host BBSs, through their mail, PG and node applications",
      "For operating instructions use the command WP ?",
  };
  // Eleven entries stand above; the signature makes 12 and a sysop note 13. The note goes in
  // before the signature, which has to close the reply.
  if (!values.sysopNote.empty()) lines.push_back(values.sysopNote);
  lines.push_back(values.signatureLine);
  return lines;
}

void writeInformationReply(Run& run) {
  FileTable& files = run.files;
  files.open(kInformationFile, run.values.replyFileName, FileMode::kOutput);
  for (const Text& line : informationReplyLines(run.values)) {
    files.writeLine(kInformationFile, line);
  }
  // Closing everything also covers a configuration file still open from the start of the run.
  files.closeAll();
}

}  // namespace korvan
