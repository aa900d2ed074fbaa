#include "adapters/session_lines.h"

namespace korvan {
namespace {

constexpr unsigned char kIac = 0xFF;
constexpr unsigned char kSubBegin = 0xFA;  // SB
constexpr unsigned char kSubEnd = 0xF0;    // SE
constexpr unsigned char kWill = 0xFB;      // WILL, WONT, DO, DONT: 0xFB-0xFE
constexpr unsigned char kFirstCommand = kSubEnd;  // SE to DONT: 0xF0-0xFE
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kNul = 0x00;

}  // namespace

std::vector<Text> SessionLines::take(std::string_view bytes) {
  std::vector<Text> lines;
  for (char c : bytes) {
    if (overlong_) break;
    unsigned char byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kAfterCr:
        state_ = State::kText;
        if (byte == kLineFeed || byte == kNul) break;
        takeText(byte, lines);
        break;
      case State::kText:
        takeText(byte, lines);
        break;
      default:
        takeCommand(byte, lines);
        break;
    }
  }
  return lines;
}

void SessionLines::takeText(unsigned char byte, std::vector<Text>& lines) {
  if (byte == kIac) {
    state_ = State::kCommand;
  } else if (byte == kCarriageReturn || byte == kLineFeed) {
    lines.push_back(std::move(line_));
    line_.clear();
    if (byte == kCarriageReturn) state_ = State::kAfterCr;
  } else if (byte == kBackspace || byte == kDelete) {
    if (!line_.empty()) line_.pop_back();
  } else if (byte >= 0x20) {
    line_ += static_cast<char>(byte);
    // With a limit of 1000 the 1001st byte sets the flag and take() stops; lines completed earlier
    // in the block are still returned.
    overlong_ = line_.size() > longest_;
  }
}

void SessionLines::takeCommand(unsigned char byte, std::vector<Text>& lines) {
  switch (state_) {
    case State::kCommand:
      if (byte < kFirstCommand) {
        // A lone FFh is a data byte, dropped like IAC IAC; what follows it
        // is the user's (JNOS's gateway sends one back for IAC IAC).
        state_ = State::kText;
        takeText(byte, lines);
      } else if (byte == kSubBegin) {
        state_ = State::kSub;
      } else if (byte >= kWill && byte != kIac) {
        state_ = State::kOption;
      } else {
        state_ = State::kText;  // a two-byte command, or IAC IAC: dropped
      }
      break;
    case State::kOption:
      state_ = State::kText;
      break;
    case State::kSub:
      if (byte == kIac) state_ = State::kSubCommand;
      break;
    case State::kSubCommand:
      state_ = byte == kSubEnd ? State::kText : State::kSub;
      break;
    default:
      break;
  }
}

}  // namespace korvan
