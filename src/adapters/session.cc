#include "adapters/session.h"

#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include "adapters/adapter_log.h"
#include "adapters/request_words.h"
#include "adapters/session_lines.h"

namespace korvan {
namespace {

using Clock = std::chrono::steady_clock;

// The lines of one session, each awaited within the idle limit.
class LineSource {
 public:
  LineSource(StreamConnection& connection, const SessionSettings& settings)
      : connection_(connection),
        settings_(settings),
        lines_(settings.longestLine) {
    if (settings.longest) sessionEnd_ = Clock::now() + *settings.longest;
  }

  // The next line, or the end that came instead.
  std::optional<Text> next(SessionEnd& end) {
    if (sessionEnd_ && Clock::now() >= *sessionEnd_) {
      return finish(end, SessionEnd::kLongest);
    }
    Clock::time_point deadline = Clock::now() + settings_.idle;
    SessionEnd atDeadline = SessionEnd::kIdle;
    if (sessionEnd_ && *sessionEnd_ <= deadline) {
      deadline = *sessionEnd_;
      atDeadline = SessionEnd::kLongest;
    }
    while (ready_.empty()) {
      if (lines_.overlong()) return finish(end, SessionEnd::kLineTooLong);
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
      if (wait.count() <= 0) return finish(end, atDeadline);
      Text bytes;
      Arrival arrival = connection_.receive(wait, bytes);
      if (arrival == Arrival::kEnd) return finish(end, SessionEnd::kEndOfInput);
      for (Text& line : lines_.take(bytes)) ready_.push_back(std::move(line));
    }
    Text line = std::move(ready_.front());
    ready_.pop_front();
    return line;
  }

 private:
  static std::optional<Text> finish(SessionEnd& end, SessionEnd why) {
    end = why;
    return std::nullopt;
  }

  StreamConnection& connection_;
  const SessionSettings& settings_;
  SessionLines lines_;
  std::deque<Text> ready_;
  std::optional<Clock::time_point> sessionEnd_;
};

// The troubles of one session for the host's log: each one at once, the
// same again only counted, and the counts told when the session ends. Few
// are kept for counting; one more than those is told each time it comes.
// A user who asks again and again for what fails makes neither the log nor
// the memory grow with each request.
class TroubleLog {
 public:
  explicit TroubleLog(std::ostream& errors) : errors_(errors) {}

  // From the host's first line on, each line names the user.
  void setCallSign(const Text& callSign) { callSign_ = callSign; }

  void tell(const Text& trouble) {
    for (Kept& kept : kept_) {
      if (kept.trouble == trouble) {
        ++kept.repeats;
        return;
      }
    }
    writeLine(trouble);
    if (kept_.size() < kKeptTroubles) kept_.push_back({trouble, 0});
  }

  void tellRepeats() {
    for (const Kept& kept : kept_) {
      if (kept.repeats == 0) continue;
      writeLine(std::to_string(kept.repeats) +
                (kept.repeats == 1 ? " time" : " times") +
                " more in this session: " + kept.trouble);
    }
    kept_.clear();
  }

  void writeLine(std::string_view text) {
    writeLogLine(errors_, "korvan-session", callSign_, text);
  }

 private:
  static constexpr std::size_t kKeptTroubles = 16;
  struct Kept {
    Text trouble;
    std::size_t repeats;
  };

  std::ostream& errors_;
  Text callSign_;
  std::vector<Kept> kept_;
};

Text hintLine() { return hintText(Conversation::kYes) + Text(kLineEnd); }

Text unavailableLine() { return Text(kUnavailable) + Text(kLineEnd); }

// What BPQ sends, as if the user had typed it, when the user has dropped the
// connection to the node: "*** Disconnected from Stream N", N a number.
bool isDisconnectNotice(std::string_view line) {
  constexpr std::string_view kNotice = "*** Disconnected from Stream ";
  if (!line.starts_with(kNotice)) return false;
  std::string_view stream = line.substr(kNotice.size());
  return !stream.empty() &&
         stream.find_first_not_of("0123456789") == std::string_view::npos;
}

// Sends bytes as the host wants them; false once the user has gone.
bool sendToUser(StreamConnection& connection, const SessionSettings& settings,
                std::string_view bytes) {
  Text sent = withLineEnds(bytes, settings.lineEnds);
  return connection.send(settings.hostPassesFf ? telnetEscaped(sent)
                                               : ffReplaced(sent));
}

Text secondsText(std::chrono::milliseconds wait) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// How an end is told: in the host's log, and to the user before the
// session closes (empty: nothing is sent).
struct EndTexts {
  Text log;
  Text user;
};

EndTexts textsOf(SessionEnd end, const SessionSettings& settings) {
  const Text longest = std::to_string(settings.longestLine) + " bytes";
  switch (end) {
    case SessionEnd::kLeft:
      return {"the user left", ""};
    case SessionEnd::kEndOfInput:
      return {"the connection was closed", ""};
    case SessionEnd::kHostSaidGone:
      return {"the host said the user has gone", ""};
    case SessionEnd::kIdle:
      return {"no line within the idle limit of " + secondsText(settings.idle),
              "no line for " + secondsText(settings.idle)};
    case SessionEnd::kLineTooLong:
      return {"the user sent a line longer than " + longest,
              "a line longer than " + longest};
    case SessionEnd::kNoCallSign:
      return {
          "the first line is no call sign (a host that sends none needs "
          "--no-call)",
          "the first line must be your call sign"};
    case SessionEnd::kUserGone:
      return {"the user could not be reached any more", ""};
    case SessionEnd::kLongest: {
      Text longest = secondsText(settings.longest.value_or(settings.idle));
      return {"the session lasted the longest a session may, " + longest,
              "a session lasts at most " + longest};
    }
  }
  return {};
}

// The user's call sign: the host's first line, or none when the host sends
// none. Nothing, with the end, when the session cannot go on.
std::optional<Text> callSignFirst(LineSource& source,
                                  const SessionSettings& settings,
                                  SessionEnd& end) {
  if (!settings.callSignLine) return Text();
  std::optional<Text> callLine = source.next(end);
  if (!callLine) return std::nullopt;
  std::optional<Text> callSign = callSignOf(trim(*callLine));
  if (!callSign) end = SessionEnd::kNoCallSign;
  return callSign;
}

// korvan's reply to the request, or the unavailable line, the trouble told.
Text answerOf(Answerer& answerer, const Text& callSign, const Request& request,
              TroubleLog& troubles) {
  Answer answer = answerer.answer(callSign, request);
  if (!answer.isOk()) {
    troubles.tell(answer.status().words());
    return unavailableLine();
  }
  return std::move(answer.value());
}

SessionEnd serve(StreamConnection& connection, Answerer& answerer,
                 const SessionSettings& settings, TroubleLog& troubles) {
  LineSource source(connection, settings);
  SessionEnd end = SessionEnd::kEndOfInput;
  std::optional<Text> callSign = callSignFirst(source, settings, end);
  if (!callSign) return end;
  troubles.setCallSign(*callSign);
  if (!sendToUser(connection, settings, hintLine())) {
    return SessionEnd::kUserGone;
  }
  for (std::optional<Text> line; (line = source.next(end));) {
    if (isDisconnectNotice(*line)) return SessionEnd::kHostSaidGone;
    UserWords words = readUserWords(*line);
    Text reply;
    switch (words.meaning) {
      case WordsMeaning::kLeave:
        return SessionEnd::kLeft;
      case WordsMeaning::kNoRequest:
        reply = hintLine();
        break;
      case WordsMeaning::kRequest:
        reply = answerOf(answerer, *callSign, words.request, troubles);
        break;
    }
    if (!sendToUser(connection, settings, reply)) return SessionEnd::kUserGone;
  }
  return end;
}

// Ends that the host's log should show: the user did not simply leave.
bool isEarlyEnd(SessionEnd end) {
  return end == SessionEnd::kIdle || end == SessionEnd::kLongest ||
         end == SessionEnd::kLineTooLong || end == SessionEnd::kNoCallSign;
}

}  // namespace

SessionEnd runSession(StreamConnection& connection, Answerer& answerer,
                      const SessionSettings& settings, std::ostream& errors) {
  TroubleLog troubles(errors);
  SessionEnd end = serve(connection, answerer, settings, troubles);
  troubles.tellRepeats();
  if (isEarlyEnd(end)) {
    EndTexts texts = textsOf(end, settings);
    sendToUser(connection, settings,
               "Korvan white pages: " + texts.user + ", the session ends." +
                   Text(kLineEnd));
    troubles.writeLine("session ended: " + texts.log);
  }
  return end;
}

}  // namespace korvan
