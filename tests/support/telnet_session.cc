/*
 * Separates a telnet host's text from its negotiation and lets a test wait for that text. Bytes
 * that receive takes from the socket pass through appendWithoutNegotiation, which puts data in
 * pending_ and holds an unfinished command in negotiation_. The two reads call receive until their
 * condition or deadline is met, then take their result out of pending_.
 */
#include "support/telnet_session.h"

#include <utility>

namespace korvan::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned char kIac = 255;
constexpr unsigned char kSubnegotiation = 250;
constexpr unsigned char kSubnegotiationEnd = 240;
constexpr unsigned char kFirstOptionCommand = 251;  // WILL, WONT, DO, DONT

// A negotiation is complete once its last byte is in.
bool negotiationComplete(const std::string& sequence) {
  // Called after each added byte, so the length 3 below is met exactly: 255 251 1 is incomplete at
  // two bytes and complete at the third. A subnegotiation such as 255 250 24 1 255 240 runs on to
  // its closing pair.
  if (sequence.size() < 2) return false;
  auto command = static_cast<unsigned char>(sequence[1]);
  if (command >= kFirstOptionCommand && command != kIac) {
    return sequence.size() == 3;
  }
  if (command == kSubnegotiation) {
    return sequence.size() >= 4 &&
           static_cast<unsigned char>(sequence[sequence.size() - 2]) == kIac &&
           static_cast<unsigned char>(sequence.back()) == kSubnegotiationEnd;
  }
  return true;  // any other two-byte command, or IAC IAC
}

}  // namespace

TelnetSession::TelnetSession(TelnetSession&& other) noexcept
    : socket_(other.socket_),
      closed_(other.closed_),
      pending_(std::move(other.pending_)),
      negotiation_(std::move(other.negotiation_)) {
  // The moved-from session must give up the socket, or both destructors would close it.
  other.socket_ = kNoSocket;
}

TelnetSession TelnetSession::adopting(std::intptr_t connectedSocket) {
  return TelnetSession(connectedSocket);
}

bool TelnetSession::sendLine(std::string_view text) {
  std::string line(text);
  line += '\r';
  return sendBytes(line);
}

void TelnetSession::appendWithoutNegotiation(const char* bytes,
                                             std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (negotiation_.empty() && byte != kIac) {
      pending_ += bytes[i];
      continue;
    }
    negotiation_ += bytes[i];
    if (!negotiationComplete(negotiation_)) continue;
    if (static_cast<unsigned char>(negotiation_[1]) == kIac) {
      pending_ += static_cast<char>(kIac);  // an escaped data byte
    }
    negotiation_.clear();
  }
}

std::string TelnetSession::readUntil(std::string_view text,
                                     std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Searching before receiving finds text left by an earlier read, even after the host has
    // closed. With "abc>def" pending, waiting for ">" returns "abc>" and leaves "def".
    std::size_t at = pending_.find(text);
    if (at != std::string::npos) {
      std::string upTo = pending_.substr(0, at + text.size());
      pending_.erase(0, at + text.size());
      return upTo;
    }
    // A false receive alone does not end the wait: an interrupted poll also gives false, with time
    // still left.
    if (!receive(deadline) && (closed_ || Clock::now() >= deadline)) {
      return {};
    }
  }
}

std::string TelnetSession::readUntilClosed(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!closed_ && Clock::now() < deadline) receive(deadline);
  return std::exchange(pending_, {});
}

}  // namespace korvan::testing
