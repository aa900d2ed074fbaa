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
#include "common/status.h"
#include "common/text.h"

namespace korvan {

struct ServerMessage {
  Text callSign;  // the sender, upper case, without SSID
  // The words of the title, else those of the first body line that asks
  // the mail server for something (asksMail); no request when no line does.
  UserWords words;
};

// Splits bytes into lines as they come (each ended by LF, a CR before it
// dropped) and keeps of each line only its first `longest` bytes, so that
// no line of a file, however long, is held whole.
class BoundedLines {
 public:
  explicit BoundedLines(std::size_t longest) : longest_(longest) {}
  // Hands each line the bytes complete to take, which returns false when no
  // more lines are wanted; false then.
  template <typename Take>
  bool take(std::string_view bytes, Take&& takeLine) {
    for (std::size_t end; (end = bytes.find(kLineFeed)) != bytes.npos;) {
      keep(bytes.substr(0, end));
      bytes.remove_prefix(end + 1);
      if (!takeLine(completeLine())) return false;
    }
    keep(bytes);
    return true;
  }
  // The last line, when the bytes did not end with a line feed.
  std::optional<Text> rest();

 private:
  void keep(std::string_view part);
  Text completeLine();

  std::size_t longest_;
  Text line_;
  bool started_ = false;
};

// Reads FBB's server file as it streams in: the header, the title and the
// body lines up to the first that holds a request, nothing after it. A
// request is short; of each line only the first kKeptLineBytes count.
class ServerFileReader {
 public:
  static constexpr std::size_t kKeptLineBytes = 1000;
  // False once nothing more of the file is needed.
  bool take(std::string_view bytes);
  StatusOr<ServerMessage> finish();

 private:
  bool takeLine(std::string_view line);

  BoundedLines lines_{kKeptLineBytes};
  std::size_t lineCount_ = 0;
  Text header_;
  std::optional<Text> sender_;
  UserWords words_;
  bool ended_ = false;
};

// The whole file at once.
StatusOr<ServerMessage> readServerFile(std::string_view content);

inline constexpr std::string_view kDefaultImportPath =
    "/var/ax25/fbb/mail/mail.in";

// The import path fbb.conf names, the way FBB reads the file: a line
// "key = value" whose key begins with the four letters "impo" in any case
// (FBB tells its keys apart by their first four letters), the value trimmed
// and taken whole; a line beginning with "#" is a comment; the last such
// line counts. Without one, FBB's built-in default. The file is taken as it
// streams, each line cut to kKeptLineBytes; a file over kLongestConf is no
// configuration of FBB's.
class FbbConfReader {
 public:
  static constexpr std::size_t kKeptLineBytes = 4096;
  static constexpr std::size_t kLongestConf = 1 << 20;
  // False once the file is over kLongestConf.
  bool take(std::string_view bytes);
  // The import path, or nothing when the file was over kLongestConf.
  std::optional<Text> importPath();

 private:
  bool takeLine(std::string_view line);

  BoundedLines lines_{kKeptLineBytes};
  std::size_t taken_ = 0;
  Text path_{kDefaultImportPath};
};

// The whole file at once.
Text importPathOf(std::string_view fbbConf);
// Where FBB looks for fbb.conf when FBBCONF is not set.
inline constexpr std::string_view kDefaultFbbConf = "/etc/ax25/fbb/fbb.conf";

// The server's name, and so the sender of every reply.
inline constexpr std::string_view kServerName = "KORVAN";

// The reply message for FBB's import file. The body goes as it stands
// (korvan's reply file already ends its lines with CR LF), but for what FBB
// would not keep as text (bodyLinesKeptAsText); a body whose last line lacks
// its line end gets one before "/EX".
Text replyMessage(std::string_view callSign, std::string_view title,
                  std::string_view body);
// How many lines of the body FBB would not keep as they stand, and so
// replyMessage changes. FBB reads its import file 79 bytes at a time, drops
// every CR, what follows a Ctrl-Z and what follows a NUL in each piece, and
// tests the start of each piece: "/EX" in any case ends the message (the
// rest would be read as FBB's commands), "/AB" drops it, " go_7+" and
// " go_te" mark it as binary data, and "R:" at the body's start is taken
// for a forwarding header. Such a start is sent with one blank before it
// (pieces counted in the bytes sent), and a NUL, a CR that ends no line
// and a Ctrl-Z as the two characters "^@", "^M" and "^Z".
std::size_t bodyLinesKeptAsText(std::string_view body);
// The title of the reply to a request: "Korvan: AT U".
Text replyTitle(const Request& request);
// The title of the hint sent for a message that asks for nothing.
inline constexpr std::string_view kHintTitle = "Korvan white pages";

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_FBB_MAIL_H_
