/*
 * Reads the error log through once and explains the error numbers found in it. readErrorLogTail
 * cuts the blocks into lines and hands them to a TailKeeper, which counts every entry but holds
 * just the newest few. failureMeaning then looks an entry's number up in a fixed table and narrows
 * the steps by whether the entry came after the configuration was read.
 */
#include "check/error_log_entries.h"

#include <deque>
#include <string>

#include "check/whole_file_reading.h"
#include "common/run_error.h"
#include "errors/error_log.h"

namespace korvan {
namespace {

// The number after the entry's "#", blanks before it; 0 when there is none.
int entryNumber(std::string_view line) {
  // The line must begin with kErrorLogEntryStart, as TailKeeper has checked; substr would throw on
  // a shorter one.
  std::string_view rest = line.substr(kErrorLogEntryStart.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  int number = 0;
  for (char c : rest) {
    // Stopping once the number is over 9999 keeps it to five digits, so the int can't overflow:
    // "123456" gives 12345, and 99999 is the largest result.
    if (c < '0' || c > '9' || number > 9999) break;
    number = number * 10 + (c - '0');
  }
  return number;
}

class TailKeeper {
 public:
  explicit TailKeeper(std::size_t count) : count_(count) {}

  void line(std::string_view text) {
    if (text.starts_with(kErrorLogEntryStart)) {
      ++entries_;
      newest_.push_front({entryNumber(text), false});
      // The oldest entry falls off the back. With a count of 0 each entry is dropped at once, but
      // entries_ still counts it.
      if (newest_.size() > count_) newest_.pop_back();
    } else if (text.starts_with(kErrorLogLastFile) && !newest_.empty()) {
      // The line belongs to the entry begun last, which is at the front. One that comes before any
      // entry is passed over.
      newest_.front().afterConfiguration = true;
    }
  }

  ErrorLogTail tail() const {
    return {entries_,
            std::vector<LoggedFailure>(newest_.begin(), newest_.end())};
  }

 private:
  std::size_t count_;
  std::uint64_t entries_ = 0;
  std::deque<LoggedFailure> newest_;
};

using enum RunStep;

struct NumberMeaning {
  int number;
  std::string_view meaning;
  std::vector<RunStep> steps;
};

const std::vector<NumberMeaning>& meanings() {
  // Built on the first call and kept for the rest of the program, so references into it stay
  // valid.
  static const std::vector<NumberMeaning> table = {
      {kErrorIllegalFunctionCall,
       "a text or number out of range: the working copy's command is over "
       "124 characters",
       {kWorkingCopy}},
      {kErrorOverflow,
       "the white-pages file holds 2^24 records or more",
       {kWhitePages}},
      {kErrorOutOfMemory, "memory ran out", {}},
      {kErrorOutOfStringSpace,
       "a text over 32767 bytes: a line of KORVAN.CFG or of the help file, "
       "or the request line",
       {kConfiguration, kHelpFile}},
      {kErrorBadFileNameOrNumber,
       "a file opened under an empty name",
       {kReplyFile, kWhitePages}},
      {kErrorFileNotFound,
       "a file to be read is missing: the program that makes the working "
       "copy",
       {kWorkingCopy}},
      {kErrorFileAlreadyOpen,
       "a file opened twice: the reply file's name is that of a file the run "
       "has open",
       {kReplyFile}},
      {kErrorDeviceIoError,
       "the disk failed while a file was read or written",
       {kWhitePages, kReplyFile, kHelpFile}},
      {kErrorDiskFull,
       "the disk is full: a write stored fewer bytes",
       {kReplyFile, kWorkingCopy}},
      {kErrorInputPastEnd,
       "a line read past a file's end",
       {kConfiguration, kHelpFile}},
      {kErrorBadFileName,
       "a name no file may have (a configured path, or the reply file's name "
       "in the request)",
       {kWhitePages, kHelpFile, kReplyFile}},
      {kErrorTooManyFiles, "no file handle was left", {kWhitePages}},
      {kErrorPermissionDenied,
       "a file locked or shared by another program (the host writing it)",
       {kWhitePages, kHelpFile, kReplyFile}},
      {kErrorPathFileAccess,
       "access denied: a file this user may not read or write, or a "
       "directory where a file belongs",
       {kWhitePages, kHelpFile, kReplyFile}},
      {kErrorPathNotFound,
       "a directory on a file's path is missing",
       {kWhitePages, kReplyFile}},
  };
  return table;
}

}  // namespace

ErrorLogTail readErrorLogTail(FileSystem& fileSystem, std::string_view name,
                              std::size_t count) {
  TailKeeper keeper(count);
  std::string line;
  readWholeFile(fileSystem, name, [&](std::string_view block) {
    for (char c : block) {
      // Either character ends a line, so CR, LF and CR LF all work. The empty line seen between CR
      // and LF starts with neither marker and is ignored.
      if (c == kCarriageReturn || c == kLineFeed) {
        keeper.line(line);
        line.clear();
      } else if (line.size() < kErrorLogEntryStart.size() + 16) {
        // What is kept of a line is bounded, so a huge line takes no memory. The 16 characters
        // past the entry start leave room for blanks and the number; kErrorLogLastFile has to fit
        // in the same length to be recognised.
        line += c;
      }
    }
  });
  // The last line may have no line end; without this call it would be lost.
  keeper.line(line);
  return keeper.tail();
}

FailureMeaning failureMeaning(const LoggedFailure& failure) {
  for (const NumberMeaning& known : meanings()) {
    if (known.number != failure.number) continue;
    // The meaning still comes from the table but its steps do not: kErrorFileNotFound points to
    // the working copy in an entry with the line, and to the stale reply file in one without it.
    if (!failure.afterConfiguration) {
      return {known.meaning, {kStaleReply}};
    }
    return {known.meaning, known.steps};
  }
  // An entry without a readable number arrives here too, as number 0.
  return {"a failure a run does not raise", {}};
}

}  // namespace korvan
