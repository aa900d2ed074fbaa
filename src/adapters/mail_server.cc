#include "adapters/mail_server.h"

#include <optional>

#include "adapters/fbb_mail.h"

namespace korvan {
namespace {

bool reportTrouble(std::ostream& errors, std::string_view problem) {
  if (problem.empty()) return false;
  errors << "korvan-mail: " << problem << "\n";
  return true;
}

// The reply message for the sender: korvan's reply, or the hint for a
// message that asks for nothing.
std::optional<Text> replyFor(const ServerMessage& message,
                             MailServerParts& parts) {
  if (!message.request) {
    return replyMessage(message.callSign, kHintTitle,
                        Text(kHint) + Text(kLineEnd));
  }
  std::optional<Text> reply =
      parts.answerer.answer(message.callSign, *message.request);
  if (!reply) {
    reportTrouble(parts.errors,
                  noReplyTrouble(message.callSign, *message.request));
    return std::nullopt;
  }
  if (!fitsOneMessage(*reply)) {
    reportTrouble(parts.errors,
                  "the reply to " + message.callSign + "'s " +
                      requestWords(*message.request) +
                      " holds a line FBB would take as the end of the "
                      "message (/EX or Ctrl-Z); it is not sent");
    return std::nullopt;
  }
  return replyMessage(message.callSign, replyTitle(*message.request), *reply);
}

}  // namespace

int answerServerFile(std::string_view serverFilePath,
                     std::string_view bbsDirectory, MailServerParts parts) {
  Text content;
  if (reportTrouble(parts.errors, parts.host.readFile(serverFilePath, content)))
    return kMailTrouble;
  ServerFileReading reading = readServerFile(content);
  if (!reading.message) {
    reportTrouble(parts.errors, Text(serverFilePath) + ": " + reading.problem);
    return kMailTrouble;
  }
  if (reportTrouble(parts.errors, parts.host.enterDirectory(bbsDirectory)))
    return kMailTrouble;
  std::optional<Text> reply = replyFor(*reading.message, parts);
  if (!reply) return kMailTrouble;
  if (reportTrouble(parts.errors, parts.drop.post(*reply))) return kMailTrouble;
  // The reply is on its way; a file that stays is only reported.
  reportTrouble(parts.errors, parts.host.removeFile(serverFilePath));
  return kMailAnswered;
}

}  // namespace korvan
