// Doubles of the adapters' parts: an answerer that records what it was asked
// and answers from a script, a host whose files live in a map, and a mail
// drop that keeps what is posted.
#ifndef KORVAN_TESTS_ADAPTERS_ADAPTER_DOUBLES_H_
#define KORVAN_TESTS_ADAPTERS_ADAPTER_DOUBLES_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "adapters/answerer.h"
#include "adapters/mail_drop.h"
#include "platform/host_access.h"

namespace korvan::testing {

class ScriptedAnswerer : public Answerer {
 public:
  struct Asked {
    Text callSign;
    Request request;
    bool operator==(const Asked&) const = default;
  };

  // The reply for every request: "<CALL> <words>" and a CR LF, unless the
  // test sets another or none.
  std::optional<Text> answer(std::string_view callSign,
                             const Request& request) override {
    asked.push_back({Text(callSign), request});
    if (noReply) return std::nullopt;
    if (!reply.empty()) return reply;
    return Text(callSign) + " " + requestWords(request) + "\r\n";
  }

  std::vector<Asked> asked;
  bool noReply = false;
  Text reply;  // when not empty, the reply to every request
};

class FakeAdapterHost : public HostAccess {
 public:
  Text readFile(std::string_view path, Text& content) override {
    auto found = files.find(Text(path));
    if (found == files.end()) return "cannot open " + Text(path);
    content = found->second;
    return {};
  }
  Text removeFile(std::string_view path) override {
    if (files.erase(Text(path)) == 0) return "cannot remove " + Text(path);
    return {};
  }
  Text enterDirectory(std::string_view path) override {
    if (path != existingDirectory) return "cannot enter " + Text(path);
    directory = path;
    return {};
  }
  Text absolutePath(std::string_view path) override { return Text(path); }
  unsigned long processNumber() override { return 42; }

  std::map<Text, Text> files;
  Text existingDirectory = "/bbs";
  Text directory;
};

class KeptMailDrop : public MailDrop {
 public:
  Text post(std::string_view message) override {
    if (!refusal.empty()) return refusal;
    posted.emplace_back(message);
    return {};
  }

  std::vector<Text> posted;
  Text refusal;  // the trouble to report instead of posting
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_ADAPTERS_ADAPTER_DOUBLES_H_
