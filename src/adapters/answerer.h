// Answers one request of a user the way korvan does: the reply is the
// reply file korvan writes for the request line, byte for byte.
#ifndef KORVAN_ADAPTERS_ANSWERER_H_
#define KORVAN_ADAPTERS_ANSWERER_H_

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>

#include "adapters/request_words.h"
#include "common/status.h"
#include "common/text.h"
#include "platform/platform.h"
#include "platform/tool_services/host_access.h"

namespace korvan {

// What a request got: the reply file's bytes, or why there is none in
// korvan's own words (noReplyTrouble), for the sysop's log.
using Answer = StatusOr<Text>;

class Answerer {
 public:
  virtual ~Answerer() = default;
  // The reply for the user's request, or the trouble when korvan left no
  // reply file.
  virtual Answer answer(std::string_view callSign, const Request& request) = 0;
};

// The one line a user gets when Korvan cannot answer (korvan's run failed,
// the BBS directory cannot be entered); the sysop's log says why.
inline constexpr std::string_view kUnavailable =
    "Korvan white pages are not available just now; the sysop has been told.";

// The sysop's log text for a request without a reply (the log line names
// the user): what was asked, what korvan's console said (its console line,
// else a pointer to ERROR.LOG) and, when a file call failed, which and as
// whom ("creating its reply file as bbs (uid 1001), in /var/lib/korvan/bbs"),
// with unavailableTrouble's ending.
Text noReplyTrouble(const Request& request, std::string_view korvanSaid,
                    std::string_view failedStep = {});
// The same for a run that left a reply file but ended in an error (a disk
// full as it wrote): the reply, maybe cut short, is not sent.
Text failedRunTrouble(const Request& request, std::string_view korvanSaid,
                      std::string_view failedStep = {});
// A problem that keeps every request from an answer, for the sysop's log:
// the problem, that users are told, and where to look: korvan --check.
Text unavailableTrouble(std::string_view problem);

// Reply names unique to the process and the request: "K<process>N<count>",
// which korvan turns into K<process>N<count>.OUT in the current directory.
// One ReplyNames may serve the sessions of a process at once.
class ReplyNames {
 public:
  explicit ReplyNames(unsigned long processNumber)
      : prefix_(std::string("K").append(std::to_string(processNumber)) + "N") {}
  Text next() { return prefix_ + std::to_string(++count_); }
  // Whether a file name is the reply file of such a name, of any process:
  // K<digits>N<digits>.OUT.
  static bool isReplyFile(std::string_view fileName);

 private:
  const Text prefix_;
  std::atomic<unsigned long> count_ = 0;
};

// Runs korvan's run cycle in this process, in the current directory (the
// BBS directory), and takes its reply file: read, then removed; a run that
// ended in the error trap (its console's "Execution Error") has no reply,
// as what it left may be cut short (a full disk). A signal
// that stops the program meanwhile removes the reply file too, and before
// the first request the reply files that adapters left behind more than a
// minute ago (killed outright) are removed. What the run
// writes on the console is kept for the trouble, not shown: a host's log
// gets one line, without a terminal's control sequences.
class KorvanAnswerer : public Answerer {
 public:
  KorvanAnswerer(Platform& platform, unsigned long processNumber)
      : platform_(platform), ownNames_(processNumber), names_(ownNames_) {}
  // With the reply names of the process, which other answerers share at
  // once: a program that serves several users stops only once each run has
  // ended and taken its reply file, so no signal needs to remove one.
  KorvanAnswerer(Platform& platform, ReplyNames& names)
      : platform_(platform),
        ownNames_(0),
        names_(names),
        removedOnStop_(false) {}
  Answer answer(std::string_view callSign, const Request& request) override;

 private:
  std::optional<Text> takeReplyFile(std::string_view name);
  // The first failed file call of a run, as the log tells it.
  Text failedStep(Text failure, std::string_view replyName);

  Platform& platform_;
  ReplyNames ownNames_;
  ReplyNames& names_;
  bool removedOnStop_ = true;
  bool swept_ = false;
};

// Has no reply for any request, for one reason (a BBS directory that cannot
// be entered): every user is told Korvan is not available.
class UnavailableAnswerer : public Answerer {
 public:
  explicit UnavailableAnswerer(Text problem) : problem_(std::move(problem)) {}
  Answer answer(std::string_view callSign, const Request& request) override;

 private:
  Text problem_;
};

// Enters the BBS directory, or tells why not, naming where the directory
// comes from (--bbs, KORVAN_BBS). An empty directory is none given.
Status enterBbsDirectory(std::string_view bbsDirectory, HostAccess& host);

// The answerer for a program's requests: korvan's, in the BBS directory
// once it is entered, else the unavailable one with the reason.
std::unique_ptr<Answerer> answererIn(std::string_view bbsDirectory,
                                     HostAccess& host, Platform& platform);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_ANSWERER_H_
