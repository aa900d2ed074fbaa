// Doubles of the adapters' parts: an answerer that records what it was asked
// and answers from a script, a user's connection that types from a script, a
// host whose files live in a map, and a mail drop that keeps what is posted.
#ifndef KORVAN_TESTS_ADAPTERS_ADAPTER_DOUBLES_H_
#define KORVAN_TESTS_ADAPTERS_ADAPTER_DOUBLES_H_

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adapters/answerer.h"
#include "adapters/mail_drop.h"
#include "platform/tool_services/host_access.h"
#include "platform/tool_services/stream_connection.h"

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
  Answer answer(std::string_view callSign, const Request& request) override {
    asked.push_back({Text(callSign), request});
    if (noReply) return Status::trouble(Text(kScriptedTrouble));
    if (!reply.empty()) return reply;
    return Text(callSign) + " " + requestWords(request) + "\r\n";
  }
  static constexpr std::string_view kScriptedTrouble = "no reply: scripted";

  std::vector<Asked> asked;
  bool noReply = false;
  Text reply;  // when not empty, the reply to every request
};

// A user typing from a script: each entry arrives at one receive; then the
// end, or a silence that outlasts the idle limit.
class ScriptedConnection : public StreamConnection {
 public:
  Arrival receive(std::chrono::milliseconds wait, Text& bytes) override {
    if (arrivals.empty() && silentAtEnd) {
      std::this_thread::sleep_for(wait);  // a user who says nothing
      return Arrival::kNothingYet;
    }
    if (arrivals.empty()) return Arrival::kEnd;
    bytes += arrivals.front();
    arrivals.pop_front();
    return Arrival::kBytes;
  }
  bool send(std::string_view bytes) override {
    if (sendsLeft == 0) return false;
    --sendsLeft;
    sent += bytes;
    return true;
  }

  std::deque<Text> arrivals;
  bool silentAtEnd = false;
  int sendsLeft = 1000;
  Text sent;
};

class FakeAdapterHost : public HostAccess {
 public:
  // The file in pieces of a few bytes, as a read may give them.
  Status readFile(std::string_view path,
                  const std::function<bool(std::string_view)>& take) override {
    auto found = files.find(Text(path));
    if (found == files.end())
      return Status::trouble("cannot open " + Text(path));
    std::string_view content = found->second;
    for (std::size_t at = 0; at < content.size(); at += kPiece) {
      ++piecesRead;
      if (!take(content.substr(at, kPiece))) break;
    }
    return Status::ok();
  }
  Status removeFile(std::string_view path) override {
    if (files.erase(Text(path)) == 0) {
      return Status::trouble("cannot remove " + Text(path));
    }
    return Status::ok();
  }
  Status enterDirectory(std::string_view path) override {
    if (path != existingDirectory) {
      return Status::trouble("cannot enter " + Text(path));
    }
    directory = path;
    return Status::ok();
  }
  Text absolutePath(std::string_view path) override { return Text(path); }
  unsigned long processNumber() override { return 42; }

  static constexpr std::size_t kPiece = 7;
  std::map<Text, Text> files;
  std::size_t piecesRead = 0;
  Text existingDirectory = "/bbs";
  Text directory;
};

class KeptMailDrop : public MailDrop {
 public:
  Status post(std::string_view message) override {
    if (!refusal.empty()) return Status::trouble(refusal);
    posted.emplace_back(message);
    return Status::ok();
  }

  std::vector<Text> posted;
  Text refusal;  // the trouble to report instead of posting
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_ADAPTERS_ADAPTER_DOUBLES_H_
