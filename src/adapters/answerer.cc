#include "adapters/answerer.h"

#include <cctype>
#include <chrono>
#include <vector>

#include "adapters/failure_noting_files.h"
#include "common/run_error.h"
#include "driver/request_line.h"
#include "driver/run_cycle.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/host_inspection.h"
#include "platform/stale_files.h"
#include "platform/tool_services/stop_cleanup.h"

namespace korvan {
namespace {

// A reply file this old has no adapter waiting for it any more: a run takes
// a fraction of a second.
constexpr std::chrono::seconds kStaleReplyAge(60);

// A console that keeps the text a run writes, its lines joined by "; ".
class KeptConsole : public Console {
 public:
  void write(std::string_view text) override { text_.append(text); }
  // Bells, clearing and cursor moves are dropped, so only written text reaches the log.
  void bell() override {}
  void clearScreen() override {}
  void placeCursor(CursorPosition) override {}
  std::optional<CursorPosition> cursor() override { return std::nullopt; }

  // A blank line leaves nothing behind: "A\r\n\r\nB\r\n" becomes "A; B".
  Text lines() const {
    Text joined;
    for (std::string_view line : splitLines(text_)) {
      Text trimmed = trim(line);
      if (trimmed.empty()) continue;
      if (!joined.empty()) joined += "; ";
      joined += trimmed;
    }
    return joined;
  }

 private:
  // Cuts at each CR and each LF, so CR LF yields an extra empty piece, which lines() skips. The
  // pieces point into text and hold only as long as its bytes do.
  static std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t end;
         (end = text.find_first_of("\r\n")) != std::string_view::npos;) {
      lines.push_back(text.substr(0, end));
      text.remove_prefix(end + 1);
    }
    lines.push_back(text);
    return lines;
  }

  Text text_;
};

// " (it failed creating its reply file as bbs (uid 1001), in DIR)"; empty
// without a failed file call.
Text failedStepNote(std::string_view failedStep) {
  if (failedStep.empty()) return {};
  return Text(" (it failed ").append(failedStep).append(")");
}

}  // namespace

Text unavailableTrouble(std::string_view problem) {
  Text text(problem);
  return text.append(
      "; users are told the service is not available (korvan --check in the "
      "BBS directory tells what to mend)");
}

Text noReplyTrouble(const Request& request, std::string_view korvanSaid,
                    std::string_view failedStep) {
  Text text = "korvan left no reply for ";
  text.append(requestWords(request));
  if (korvanSaid.empty()) {
    text.append(" and wrote nothing on its console (see ERROR.LOG)");
  } else {
    text.append(": ").append(korvanSaid);
  }
  return unavailableTrouble(text + failedStepNote(failedStep));
}

Text failedRunTrouble(const Request& request, std::string_view korvanSaid,
                      std::string_view failedStep) {
  Text text = "korvan's reply to ";
  text.append(requestWords(request))
      .append(" is not sent, as its run ended in an error: ")
      .append(korvanSaid);
  return unavailableTrouble(text + failedStepNote(failedStep));
}

// Eats the name from the front: "K42N1.OUT" loses K, 42, N and 1 and must leave exactly ".OUT".
// Case counts, and "KN1.OUT" fails for want of a process number.
bool ReplyNames::isReplyFile(std::string_view fileName) {
  // Removes the leading digits from fileName itself, which it holds by reference; false when there
  // are none.
  auto digits = [&fileName] {
    std::size_t count = 0;
    while (count < fileName.size() &&
           std::isdigit(static_cast<unsigned char>(fileName[count]))) {
      ++count;
    }
    fileName.remove_prefix(count);
    return count > 0;
  };
  if (!fileName.starts_with('K')) return false;
  fileName.remove_prefix(1);
  if (!digits() || !fileName.starts_with('N')) return false;
  fileName.remove_prefix(1);
  return digits() && fileName == ".OUT";
}

Answer KorvanAnswerer::answer(std::string_view callSign,
                              const Request& request) {
  // Swept once for each answerer, before its first run.
  if (!swept_) {
    removeStaleFiles(ReplyNames::isReplyFile, kStaleReplyAge);
    swept_ = true;
  }
  Text name = names_.next();
  Text replyFile = replyFileNameFor(name);
  KeptConsole console;
  FailureNotingFiles files(*platform_.fileSystem, platform_.hostInspection);
  // A copy, so that platform_ keeps the host's own console and file system for the next request
  // and for takeReplyFile.
  Platform platform = platform_;
  platform.console = &console;
  platform.fileSystem = &files;
  // Named before the run starts and withdrawn only after the file is taken, so a stop at any
  // moment between finds the name set.
  if (removedOnStop_) removeOnStop(replyFile);
  int failure = runKorvan(platform, requestLineFor(name, callSign, request));
  // Taken before failure is looked at: the reply file of a failed run is removed from the
  // directory too, though its text is not sent.
  std::optional<Text> reply = takeReplyFile(replyFile);
  if (removedOnStop_) removeOnStop({});
  Text step = failedStep(files.firstFailure(), name);
  // Tested before the exit code, so a run that failed and left no file is told as one without a
  // reply.
  if (!reply) {
    return Status::trouble(noReplyTrouble(request, console.lines(), step));
  }
  if (failure != 0) {
    return Status::trouble(failedRunTrouble(request, console.lines(), step));
  }
  return std::move(*reply);
}

Text KorvanAnswerer::failedStep(Text failure, std::string_view replyName) {
  if (failure.empty()) return failure;
  // The reply file's name is new for every request: the same trouble reads
  // the same each time, so that the log can count it.
  Text replyFile = replyFileNameFor(replyName);
  // The blank makes the whole last word match. "creating K42N1.OUT" is cut by the 9 characters of
  // the file name to "creating ", and becomes "creating its reply file".
  if (failure.ends_with(" " + replyFile)) {
    failure.resize(failure.size() - replyFile.size());
    failure += "its reply file";
  }
  HostInspection* inspection = platform_.hostInspection;
  // Without an inspection the step is told without the user and the directory.
  if (inspection == nullptr) return failure;
  return failure + " as " + inspection->user().described + ", in " +
         inspection->workingDirectory();
}

Answer UnavailableAnswerer::answer(std::string_view, const Request& request) {
  Text text = requestWords(request);
  text.append(": ").append(problem_);
  return Status::trouble(unavailableTrouble(text));
}

Status enterBbsDirectory(std::string_view bbsDirectory, HostAccess& host) {
  Text where = "give the BBS directory with --bbs DIR or KORVAN_BBS";
  if (bbsDirectory.empty()) {
    return Status::trouble("no BBS directory is given: " + where);
  }
  Status entered = host.enterDirectory(bbsDirectory);
  if (entered.isOk()) return entered;
  return Status::trouble(entered.words() + " (" + where + ")");
}

std::unique_ptr<Answerer> answererIn(std::string_view bbsDirectory,
                                     HostAccess& host, Platform& platform) {
  Status entered = enterBbsDirectory(bbsDirectory, host);
  if (!entered.isOk()) {
    // The reason is kept in the answerer, so the program can still run and each request gets the
    // same trouble.
    return std::make_unique<UnavailableAnswerer>(entered.words());
  }
  return std::make_unique<KorvanAnswerer>(platform, host.processNumber());
}

// Reads through the host's file system, not the noting one, so a failure here does not show up as
// a failed step of the run.
std::optional<Text> KorvanAnswerer::takeReplyFile(std::string_view name) {
  FileSystem& files = *platform_.fileSystem;
  Text reply;
  // Below zero means not opened yet, which tells the catch below whether there is a handle to
  // close.
  int handle = -1;
  try {
    if (files.findNormalFile(name).empty()) return std::nullopt;
    handle = files.open(name, FileAccess::kRead);
    char buffer[8192];
    // A read of 0 bytes ends the loop. If a later read raises, what was gathered so far is dropped
    // and the request counts as having no reply, so no half reply goes out.
    for (std::size_t got; (got = files.read(handle, buffer, sizeof buffer));) {
      reply.append(buffer, got);
    }
    files.close(handle);
  } catch (const RunError&) {
    if (handle >= 0) files.closeQuietly(handle);
    return std::nullopt;
  }
  // A reply file that cannot be removed stays behind; the next request has
  // a name of its own, and the reply is sent all the same.
  try {
    files.remove(name);
  } catch (const RunError&) {
  }
  return reply;
}

}  // namespace korvan
