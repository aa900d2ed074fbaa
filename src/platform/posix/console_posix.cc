#include "platform/posix/console_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

// How long a terminal may take to report its cursor.
constexpr std::chrono::milliseconds kCursorReplyDeadline(200);

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t put = systemCalls().write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // a console that cannot be written is ignored
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Parses "ESC [ row ; column R".
std::optional<CursorPosition> parseCursorReport(const std::string& reply) {
  std::size_t start = reply.find("\x1b[");
  if (start == std::string::npos) return std::nullopt;
  int row = 0, column = 0;
  std::size_t i = start + 2;
  while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9' && row < 10000)
    row = row * 10 + (reply[i++] - '0');
  if (i >= reply.size() || reply[i++] != ';') return std::nullopt;
  while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9' &&
         column < 10000)
    column = column * 10 + (reply[i++] - '0');
  if (i >= reply.size() || reply[i] != 'R' || row < 1 || column < 1)
    return std::nullopt;
  return CursorPosition{row, column};
}

}  // namespace

PosixConsole::PosixConsole(int fd)
    : fd_(fd), terminal_(systemCalls().isatty(fd) == 1) {}

void PosixConsole::write(std::string_view text) { writeAll(fd_, text); }

void PosixConsole::bell() {
  if (terminal_) writeAll(fd_, "\a");
}

void PosixConsole::clearScreen() {
  if (terminal_) writeAll(fd_, "\x1b[2J\x1b[H");
}

void PosixConsole::placeCursor(CursorPosition position) {
  if (!terminal_) return;
  writeAll(fd_, "\x1b[" + std::to_string(position.row) + ";" +
                    std::to_string(position.column) + "H");
}

std::optional<CursorPosition> PosixConsole::cursor() {
  if (!terminal_) return std::nullopt;
  std::optional<CursorPosition> position = queryTerminal();
  // A terminal that does not answer is taken as no terminal at all.
  if (!position) terminal_ = false;
  return position;
}

std::optional<CursorPosition> PosixConsole::queryTerminal() {
  const char* name = systemCalls().ttyname(fd_);
  if (name == nullptr) return std::nullopt;
  int tty =
      systemCalls().open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0);
  if (tty < 0) return std::nullopt;
  termios saved;
  if (systemCalls().tcgetattr(tty, &saved) != 0) {
    systemCalls().close(tty);
    return std::nullopt;
  }
  termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  systemCalls().tcsetattr(tty, TCSANOW, &raw);
  writeAll(tty, "\x1b[6n");

  std::string reply;
  auto deadline = std::chrono::steady_clock::now() + kCursorReplyDeadline;
  while (reply.find('R') == std::string::npos && reply.size() < 64) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waiting{tty, POLLIN, 0};
    if (systemCalls().poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
      break;
    char chunk[32];
    ssize_t got = systemCalls().read(tty, chunk, sizeof chunk);
    if (got <= 0) break;
    reply.append(chunk, static_cast<std::size_t>(got));
  }
  systemCalls().tcsetattr(tty, TCSANOW, &saved);
  systemCalls().close(tty);
  return parseCursorReport(reply);
}

}  // namespace korvan
