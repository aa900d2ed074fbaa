// Answers one request of a user the way korvan does: the reply is the
// reply file korvan writes for the request line, byte for byte.
#ifndef KORVAN_ADAPTERS_ANSWERER_H_
#define KORVAN_ADAPTERS_ANSWERER_H_

#include <optional>
#include <string_view>

#include "adapters/request_words.h"
#include "common/text.h"
#include "platform/platform.h"

namespace korvan {

class Answerer {
 public:
  virtual ~Answerer() = default;
  // The reply for the user's request, or nothing when korvan left no reply
  // file (its console and ERROR.LOG tell why).
  virtual std::optional<Text> answer(std::string_view callSign,
                                     const Request& request) = 0;
};

// The trouble when korvan left no reply file, in plain words.
Text noReplyTrouble(std::string_view callSign, const Request& request);

// Reply names unique to the process and the request: "K<process>N<count>",
// which korvan turns into K<process>N<count>.OUT in the current directory.
class ReplyNames {
 public:
  explicit ReplyNames(unsigned long processNumber)
      : prefix_(std::string("K").append(std::to_string(processNumber)) + "N") {}
  Text next() { return prefix_ + std::to_string(++count_); }

 private:
  Text prefix_;
  unsigned long count_ = 0;
};

// Runs korvan's run cycle in this process, in the current directory (the
// BBS directory), and takes its reply file: read, then removed.
class KorvanAnswerer : public Answerer {
 public:
  KorvanAnswerer(Platform& platform, unsigned long processNumber)
      : platform_(platform), names_(processNumber) {}
  std::optional<Text> answer(std::string_view callSign,
                             const Request& request) override;

 private:
  std::optional<Text> takeReplyFile(std::string_view name);

  Platform& platform_;
  ReplyNames names_;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_ANSWERER_H_
