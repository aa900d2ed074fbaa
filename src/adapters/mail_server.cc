#include "adapters/mail_server.h"

#include <optional>

#include "adapters/adapter_log.h"
#include "adapters/fbb_mail.h"

namespace korvan {
namespace {

// The sender's call, when the message is known.
bool reportTrouble(std::ostream& errors, std::string_view problem,
                   std::string_view callSign = "") {
  if (problem.empty()) return false;
  writeLogLine(errors, "korvan-mail", callSign, problem);
  return true;
}

// The sender's request, for the sysop's lines and the reply's title: only a
// message that asks korvan has one.
Text requestOf(const ServerMessage& message) {
  return requestWords(message.words.request);
}

Text titleFor(const ServerMessage& message) {
  return replyTitle(message.words.request);
}

// The reply that tells the sender Korvan cannot answer now.
Text unavailableReply(const ServerMessage& message) {
  return replyMessage(message.callSign, titleFor(message),
                      Text(kUnavailable) + Text(kLineEnd));
}

// Says so when a line of the reply goes changed (see bodyLinesKeptAsText).
void reportLinesKeptAsText(const ServerMessage& message, std::string_view body,
                           std::ostream& errors) {
  std::size_t lines = bodyLinesKeptAsText(body);
  if (lines == 0) return;
  reportTrouble(errors,
                "the reply to " + requestOf(message) + " holds " +
                    std::to_string(lines) +
                    " line(s) FBB would not keep as text (/EX, /AB, R: or "
                    "go_7+ where FBB reads a line's start; a NUL, CR or "
                    "Ctrl-Z): sent with a blank before the start and the byte "
                    "as ^@, ^M or ^Z",
                message.callSign);
}

struct ReplyMessage {
  Text text;
  bool answered = true;  // false: the unavailable reply, the sysop told
};

// The reply message for the sender: korvan's reply, the hint for a message
// that asks for nothing, or the unavailable reply.
ReplyMessage replyFor(const ServerMessage& message,
                      std::string_view bbsDirectory, MailServerParts& parts) {
  switch (message.words.meaning) {
    case WordsMeaning::kLeave:  // mail has no conversation to leave
    case WordsMeaning::kNoRequest:
      return {replyMessage(message.callSign, kHintTitle,
                           hintText(Conversation::kNo) + Text(kLineEnd))};
    case WordsMeaning::kRequest:
      break;
  }
  Status entered = parts.host.enterDirectory(bbsDirectory);
  if (!entered.isOk()) {
    reportTrouble(parts.errors, unavailableTrouble(entered.words()),
                  message.callSign);
    return {unavailableReply(message), false};
  }
  Answer answer =
      parts.answerer.answer(message.callSign, message.words.request);
  if (!answer.isOk()) {
    reportTrouble(parts.errors, answer.status().words(), message.callSign);
    return {unavailableReply(message), false};
  }
  reportLinesKeptAsText(message, answer.value(), parts.errors);
  return {replyMessage(message.callSign, titleFor(message), answer.value())};
}

// The server file as it streams; only its first lines are needed.
std::optional<ServerMessage> readRequest(std::string_view path,
                                         HostAccess& host,
                                         std::ostream& errors) {
  ServerFileReader reader;
  Status read = host.readFile(
      path, [&reader](std::string_view bytes) { return reader.take(bytes); });
  if (reportTrouble(errors, read.words())) return std::nullopt;
  StatusOr<ServerMessage> message = reader.finish();
  if (!message.isOk()) {
    reportTrouble(errors, Text(path) + ": " + message.status().words());
    return std::nullopt;
  }
  return std::move(message.value());
}

struct FbbConfReading {
  Text problem;                    // in plain words, or empty
  std::optional<Text> importPath;  // nothing when the file is too long
};

FbbConfReading readFbbConf(const Text& conf, HostAccess& host) {
  FbbConfReader reader;
  Status read = host.readFile(
      conf, [&reader](std::string_view bytes) { return reader.take(bytes); });
  return {read.words(), reader.importPath()};
}

}  // namespace

int answerServerFile(std::string_view serverFilePath,
                     std::string_view bbsDirectory, MailServerParts parts) {
  std::optional<ServerMessage> message =
      readRequest(serverFilePath, parts.host, parts.errors);
  if (!message) return kMailTrouble;
  ReplyMessage reply = replyFor(*message, bbsDirectory, parts);
  const Text& sender = message->callSign;
  if (reportTrouble(parts.errors, parts.drop.post(reply.text).words(),
                    sender)) {
    return kMailTrouble;
  }
  // The reply is on its way; a file that stays is only reported.
  reportTrouble(parts.errors, parts.host.removeFile(serverFilePath).words(),
                sender);
  return reply.answered ? kMailAnswered : kMailTrouble;
}

std::optional<Text> importFileOf(const AdapterOptions& options,
                                 Process& process, HostAccess& host,
                                 std::ostream& errors) {
  if (std::optional<Text> path = optionValue(options, "mail-in")) {
    return host.absolutePath(*path);
  }
  Text conf = process.environmentValue("FBBCONF");
  if (conf.empty()) conf = kDefaultFbbConf;
  FbbConfReading reading = readFbbConf(conf, host);
  if (!reading.problem.empty()) {
    // Debian's fbb script holds FBB's configuration directory in FBBCONF
    // and can pass it on: the file it means is fbb.conf in there.
    Text inConfDirectory = conf + "/fbb.conf";
    FbbConfReading inside = readFbbConf(inConfDirectory, host);
    if (inside.problem.empty()) {
      reading = inside;
      conf = inConfDirectory;
    }
  }
  const Text& problem = reading.problem;
  const std::optional<Text>& path = reading.importPath;
  if (!problem.empty()) {
    reportTrouble(errors,
                  problem + " (FBB's configuration; or give --mail-in FILE)");
    return std::nullopt;
  }
  if (!path) {
    reportTrouble(errors,
                  conf + " is over " +
                      std::to_string(FbbConfReader::kLongestConf >> 20) +
                      " MiB, more than FBB's configuration holds (give "
                      "--mail-in FILE)");
    return std::nullopt;
  }
  return path;
}

}  // namespace korvan
