// FBB's side of the mail path: the file FBB hands a server for every private
// message to it, the import path in fbb.conf, and the reply message a server
// queues for FBB to import.
//
// The server file: "SP KORVAN < CALL" (LF), the title (LF), the body as FBB
// stored it (CR LF lines; R: lines the sender put there come through as body
// text), an empty line and "/EX". The reply: "SP CALL < KORVAN", the title,
// the body, "/EX", each line ended by CR LF.
#ifndef KORVAN_ADAPTERS_FBB_MAIL_H_
#define KORVAN_ADAPTERS_FBB_MAIL_H_

#include <optional>
#include <string_view>

#include "adapters/request_words.h"
#include "common/text.h"

namespace korvan {

struct ServerMessage {
  Text callSign;  // the sender, upper case, without SSID
  // The words of the title, else those of the first body line that holds
  // a request; nothing when no line does.
  std::optional<Request> request;
};

struct ServerFileReading {
  std::optional<ServerMessage> message;
  Text problem;  // why there is no message, in plain words
};

ServerFileReading readServerFile(std::string_view content);

// The import path fbb.conf names, the way FBB reads the file: a line
// "key = value" whose key begins with the four letters "impo" in any case
// (FBB tells its keys apart by their first four letters), the value trimmed
// and taken whole; a line beginning with "#" is a comment; the last such
// line counts. Without one, FBB's built-in default.
Text importPathOf(std::string_view fbbConf);
inline constexpr std::string_view kDefaultImportPath =
    "/var/ax25/fbb/mail/mail.in";
// Where FBB looks for fbb.conf when FBBCONF is not set.
inline constexpr std::string_view kDefaultFbbConf = "/etc/ax25/fbb/fbb.conf";

// The server's name, and so the sender of every reply.
inline constexpr std::string_view kServerName = "KORVAN";

// The reply message for FBB's import file. The body is sent as it stands
// (korvan's reply file already ends its lines with CR LF); a body whose last
// line lacks its line end gets one before "/EX".
Text replyMessage(std::string_view callSign, std::string_view title,
                  std::string_view body);
// False when a line of the body would end the message early in FBB's import
// file: one beginning with "/EX" in any case, or a Ctrl-Z anywhere. The rest
// of the body would then be read as FBB's commands; such a reply is not
// sent.
bool fitsOneMessage(std::string_view body);
// The title of the reply to a request: "Korvan: AT U".
Text replyTitle(const Request& request);
// The title of the hint sent for a message that asks for nothing.
inline constexpr std::string_view kHintTitle = "Korvan white pages";

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_FBB_MAIL_H_
