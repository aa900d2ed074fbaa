#include "importers/text_lines.h"

#include <algorithm>
#include <cstdio>

namespace korvan {
namespace {

constexpr std::size_t kBlockBytes = 1 << 16;
// More than one byte in this many binary bytes: a binary file.
constexpr std::uint64_t kTextBytesPerBinaryByte = 16;

bool isControlByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// A control byte that no text file carries, not even a packet terminal's.
bool isBinaryByte(char c) {
  return isControlByte(c) && c != '\t' && c != '\n' && c != '\f' && c != '\r' &&
         c != 0x1b && c != kCtrlZ;
}

std::string hexByte(char c) {
  char byte[8];
  std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(c));
  return byte;
}

}  // namespace

TextLines::TextLines(std::istream& in) : in_(in) {}

// Adds a block to the buffer, dropping the lines already given; false at
// the end of the file and once it is no good (status_).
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
    atEnd_ = true;
    if (in_.bad()) {
      status_ = Status::trouble("cannot be read to its end");
      return false;
    }
  }
  bytesRead_ += got;
  binaryBytes_ += static_cast<std::uint64_t>(
      std::count_if(buffer_.begin() + static_cast<std::ptrdiff_t>(kept),
                    buffer_.end(), isBinaryByte));
  if (binaryBytes_ * kTextBytesPerBinaryByte > bytesRead_) {
    atEnd_ = true;
    status_ = Status::trouble(
        std::to_string(binaryBytes_) + " of the first " +
        std::to_string(bytesRead_) +
        " bytes read are binary control bytes: this is not a text file");
    return false;
  }
  return got > 0;
}

void TextLines::give(std::string_view& line, std::size_t end,
                     std::size_t endLength) {
  ++lineNumber_;
  line_ = std::string_view(buffer_).substr(start_, end - start_);
  line = line_;
  start_ = end + endLength;
}

// The rest of the file after its last line end.
bool TextLines::lastLine(std::string_view& line) {
  std::size_t end = buffer_.size();
  while (end > start_ && buffer_[end - 1] == kCtrlZ) --end;
  if (end == start_) {
    start_ = buffer_.size();
    return false;
  }
  give(line, end, buffer_.size() - end);
  return true;
}

bool TextLines::next(std::string_view& line) {
  if (!status_.isOk()) return false;
  for (;;) {
    std::size_t end = buffer_.find_first_of("\r\n", start_);
    // A CR that ends the buffer may be the first half of CR LF.
    bool whole = end != std::string::npos &&
                 (buffer_[end] == '\n' || end + 1 < buffer_.size() || atEnd_);
    if (whole) {
      bool crLf = buffer_[end] == '\r' && end + 1 < buffer_.size() &&
                  buffer_[end + 1] == '\n';
      give(line, end, crLf ? 2 : 1);
      return true;
    }
    if (!fill()) {
      if (!status_.isOk()) return false;
      if (end == std::string::npos) return lastLine(line);
    }
  }
}

std::optional<std::string> TextLines::lineProblem() const {
  auto stray = std::find_if(line_.begin(), line_.end(), [](char c) {
    return isControlByte(c) && c != '\t';
  });
  if (stray == line_.end()) return std::nullopt;
  return "it holds the control byte " + hexByte(*stray) + "h";
}

}  // namespace korvan
