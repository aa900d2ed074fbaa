#include "importers/text_lines.h"

#include <cstdio>

#include "importers/import_entry.h"

namespace korvan {
namespace {

constexpr std::size_t kBlockBytes = 1 << 16;

bool isBinaryByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte != 0x7f) return false;
  return c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != 0x1b &&
         c != 0x1a;
}

[[noreturn]] void refuseBinary(std::size_t lineNumber, char c) {
  char byte[8];
  std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(c));
  throw ImportError("line " + std::to_string(lineNumber) +
                    " holds the binary byte " + byte +
                    "h: this is not a text file");
}

}  // namespace

TextLines::TextLines(std::istream& in) : in_(in) {}

// Adds a block to the buffer, dropping the lines already given.
bool TextLines::fill() {
  if (atEnd_) return false;
  buffer_.erase(0, start_);
  start_ = 0;
  std::size_t kept = buffer_.size();
  buffer_.resize(kept + kBlockBytes);
  in_.read(buffer_.data() + kept, kBlockBytes);
  auto got = static_cast<std::size_t>(in_.gcount());
  buffer_.resize(kept + got);
  if (got < kBlockBytes) {
    if (in_.bad()) throw ImportError("cannot be read to its end");
    atEnd_ = true;
  }
  return got > 0;
}

bool TextLines::next(std::string_view& line) {
  std::size_t end;
  while ((end = buffer_.find('\n', start_)) == std::string::npos) {
    if (!fill()) {
      if (start_ == buffer_.size()) return false;
      end = buffer_.size();  // a last line without its LF
      break;
    }
  }
  ++lineNumber_;
  line = std::string_view(buffer_).substr(start_, end - start_);
  start_ = end < buffer_.size() ? end + 1 : end;
  for (char c : line) {
    if (isBinaryByte(c)) refuseBinary(lineNumber_, c);
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

}  // namespace korvan
