// korvan-mail's reply message for FBB's import file, whatever the reply
// bytes: read back as FBB 7.0.11 reads its import file on Linux, it is one
// message that ends at its own last line, is neither dropped nor marked as
// binary data nor given a forwarding header, and whose text is the body as
// sent, line for line. The reading below follows xfbbd's source
// (import_message in mbl_impo.c, fbb_fgets in gesfic.c, get_mess_fwd in
// fwdutil.c), as the real FBB was seen to do (AdaptersUnderFbbTest).
#include <string>
#include <string_view>

#include "adapters/fbb_mail.h"
#include "fuzz_support.h"

using korvan::fuzz::require;

namespace {

struct FbbReading {
  std::string text;      // the body FBB stores, LF line ends
  std::size_t used = 0;  // bytes of the file read to the message's end
  bool ended = false;    // by a piece beginning with /EX
  bool dropped = false;  // by a piece beginning with /AB
  bool binary = false;   // a piece began with " go_7+" or " go_te"
  bool header = false;   // an R: piece at the body's start
};

// fgets into 80 bytes, then what fbb_fgets keeps: no CR, nothing from a
// Ctrl-Z on, nothing from a NUL on (the text is a C string).
std::string nextPiece(std::string_view file, std::size_t& at) {
  std::size_t end = at;
  while (end < file.size() && end - at < 79) {
    if (file[end++] == '\n') break;
  }
  std::string piece;
  for (char c : file.substr(at, end - at)) {
    if (c == '\0' || c == '\x1A') break;
    if (c != '\r') piece += c;
  }
  at = end;
  return piece;
}

bool beginsWithAnyCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

FbbReading readAsFbb(std::string_view file) {
  FbbReading reading;
  std::size_t at = 0;
  nextPiece(file, at);  // "SP CALL < KORVAN"
  nextPiece(file, at);  // the title
  bool bodyStart = true;
  while (at < file.size()) {
    std::string piece = nextPiece(file, at);
    std::string_view start(piece);
    if (bodyStart && start.starts_with("R:")) reading.header = true;
    bodyStart = false;
    if (start.starts_with(" go_7+") || start.starts_with(" go_te")) {
      reading.binary = true;
    }
    if (beginsWithAnyCase(start, "/AB")) reading.dropped = true;
    if (reading.dropped || beginsWithAnyCase(start, "/EX")) {
      reading.ended = true;
      reading.used = at;
      return reading;
    }
    reading.text += piece;
  }
  return reading;
}

// The body as sent, as FBB would store it: its lines with LF ends (a CR
// elsewhere would be lost).
std::string storedForm(std::string_view message) {
  std::size_t first = message.find('\n') + 1;
  std::size_t bodyStart = message.find('\n', first) + 1;
  std::string_view body = message.substr(bodyStart);
  body.remove_suffix(std::string_view("/EX\r\n").size());
  std::string text;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body.substr(i, 2) != "\r\n") text += body[i];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  korvan::Text message = korvan::replyMessage("Q1ABC", "Korvan: AT", body);
  FbbReading reading = readAsFbb(message);
  require(reading.ended && reading.used == message.size(),
          "the message ends at its own last line");
  require(!reading.dropped, "the message is not dropped");
  require(!reading.binary, "the message is not taken for binary data");
  require(!reading.header, "the body has no forwarding header");
  require(reading.text == storedForm(message),
          "FBB stores the body as sent, line for line");
  if (korvan::bodyLinesKeptAsText(body) == 0) {
    std::string asItStands = "SP Q1ABC < KORVAN\r\nKorvan: AT\r\n";
    asItStands += body;
    if (!body.empty() && body.back() != '\n') asItStands += "\r\n";
    require(message == asItStands + "/EX\r\n",
            "a body FBB keeps as text goes as it stands");
  }
  return 0;
}
