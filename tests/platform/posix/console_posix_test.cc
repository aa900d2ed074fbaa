// The console on a real pseudo-terminal: control sequences only on a
// terminal that answers the cursor query, message texts always. Where no
// terminal is, console_test.cc holds for every host.
#include "platform/posix/console_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace korvan {
namespace {

// Everything the other end holds, waiting up to timeoutMs for the first byte.
std::string drain(int fd, int timeoutMs) {
  std::string bytes;
  pollfd waiting{fd, POLLIN, 0};
  while (poll(&waiting, 1, bytes.empty() ? timeoutMs : 50) > 0) {
    char chunk[256];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// A pseudo-terminal whose slave side passes bytes through unchanged.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    termios settings;
    tcgetattr(slave_, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave_, TCSANOW, &settings);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ready() const { return slave_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(PosixConsoleTest, ATerminalThatAnswersGetsTheSequences) {
  PseudoTerminal terminal;
  if (!terminal.ready()) GTEST_SKIP() << "no pseudo-terminal here";
  PosixConsole console(terminal.slave());

  std::string query;
  std::thread answering([&] {
    query = drain(terminal.master(), 2000);
    const char report[] = "\x1b[7;3R";
    ASSERT_EQ(write(terminal.master(), report, sizeof report - 1),
              static_cast<ssize_t>(sizeof report - 1));
  });
  std::optional<CursorPosition> cursor = console.cursor();
  answering.join();
  EXPECT_EQ(query, "\x1b[6n");
  EXPECT_EQ(cursor, (CursorPosition{7, 3}));

  console.clearScreen();
  console.placeCursor({12, 12});
  console.write("report");
  console.bell();
  console.placeCursor({7, 3});
  EXPECT_EQ(drain(terminal.master(), 2000),
            "\x1b[2J\x1b[H\x1b[12;12Hreport\a\x1b[7;3H");
}

TEST(PosixConsoleTest, ATerminalThatDoesNotAnswerIsTakenAsNone) {
  PseudoTerminal terminal;
  if (!terminal.ready()) GTEST_SKIP() << "no pseudo-terminal here";
  PosixConsole console(terminal.slave());

  EXPECT_EQ(console.cursor(), std::nullopt);
  EXPECT_EQ(drain(terminal.master(), 1000), "\x1b[6n");
  console.bell();
  console.clearScreen();
  console.placeCursor({12, 12});
  console.write("text");
  EXPECT_EQ(drain(terminal.master(), 1000), "text");
}

}  // namespace
}  // namespace korvan
