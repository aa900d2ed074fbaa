// The contract of the console, over whichever host's console the build has,
// where no terminal is: each message is its text and one line end, and the
// bell, screen clearing and cursor placement write nothing.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/host_console.h"
#include "support/scratch_directory.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::hostConsoleWritingTo;
using testing::readFile;
using testing::TempDir;

TEST(ConsoleTest, EachMessageIsItsTextAndOneLineEnd) {
  TempDir dir;
  std::string file = dir.file("console.txt");
  {
    std::unique_ptr<Console> console = hostConsoleWritingTo(file);
    console->writeLine("Execution Error # 53  File NOT found");
    console->write("Looking up ");
    console->writeLine("Q1ABC");
    console->writeLine("");
  }
  EXPECT_EQ(readFile(file),
            "Execution Error # 53  File NOT found\nLooking up Q1ABC\n\n");
}

TEST(ConsoleTest, ControlOutputDoesNothingWhenNotATerminal) {
  TempDir dir;
  std::string file = dir.file("console.txt");
  {
    std::unique_ptr<Console> console = hostConsoleWritingTo(file);
    EXPECT_EQ(console->cursor(), std::nullopt);
    console->bell();
    console->clearScreen();
    console->placeCursor({12, 12});
    console->writeLine("Execution Error # 53  File NOT found");
    console->bell();
  }
  EXPECT_EQ(readFile(file), "Execution Error # 53  File NOT found\n");
}

}  // namespace
}  // namespace korvan
