/*
 * Pins down what becomes of a failure number, from the message table through the one-line report
 * and the ERROR.LOG entry to the trap that uses them together. The text functions are checked
 * against literals, and the file tests then build their expected contents with errorLogEntry, so a
 * wrong entry layout shows up in the entry test and not in theirs. Those tests write through a
 * FileTable on the host file system and read the files back from a TempDir.
 */
#include "errors/error_trap.h"

#include <gtest/gtest.h>

#include "errors/error_log.h"
#include "errors/error_messages.h"
#include "support/host_calls.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::readFile;
using testing::RecordingConsole;
using testing::TempDir;
using testing::writeFile;

// An independent reading of the ERROR.LOG entry, not the writer's own text.
const std::string kRule = std::string(66, '-') + "\r\n";

TEST(ErrorMessagesTest, TableHas63EntriesAndGapsAreEmpty) {
  EXPECT_EQ(errorMessageCount(), 63);
  // Counting over the whole range 0 to 255 also catches a text under a number that the list of
  // gaps below does not name.
  int withText = 0;
  for (int n = 0; n <= 255; ++n) withText += !errorMessage(n).empty();
  EXPECT_EQ(withText, 63);
  for (int n : {15, 21, 23, 28, 31, 32, 34, 36, 39, 41, 49, 60, 65, 66, 77, 79,
                89, 255}) {
    EXPECT_EQ(errorMessage(n), "") << n;
  }
  EXPECT_EQ(errorMessage(1), "NEXT without FOR");
  EXPECT_EQ(errorMessage(75), "Path/File access error");
  EXPECT_EQ(errorMessage(88), "Database needs repair");
}

// A number without a message still gets its line, which then ends in the two blanks, as 99 and 15
// do.
TEST(ErrorTrapTest, ReportLineHasTwoBlanksBeforeTheText) {
  struct {
    int number;
    const char* line;
  } cases[] = {
      {53, "Execution Error # 53  File NOT found"},
      {5, "Execution Error # 5  Illegal function call"},
      {99, "Execution Error # 99  "},
      {15, "Execution Error # 15  "},
      {255, "Execution Error # 255  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorReportLine(c.number), c.line) << c.number;
  }
}

TEST(ErrorLogTest, EntryHasFiveLinesOnceAFileIsNamedAndFourBefore) {
  EXPECT_EQ(errorLogEntry(53, "KORVAN.CFG"),
            "*** Korvan *** Execution error # 53\r\n\r\n\r\n"
            "Last file opened KORVAN.CFG\r\n" +
                kRule);
  // An empty name drops its whole line, so the rule follows the two empty lines directly.
  EXPECT_EQ(errorLogEntry(99, ""),
            "*** Korvan *** Execution error # 99\r\n\r\n\r\n" + kRule);
}

TEST(ErrorTrapTest, TrapReportsClosesFilesLogsAndPutsTheCursorBack) {
  TempDir dir;
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  files.open(1, "REPLY.OUT", FileMode::kOutput);
  files.writeLine(1, "written before the failure");
  RecordingConsole console;
  handleTrappedFailure(
      53, TrapScene{console, files, "KORVAN.CFG", CursorPosition{25, 1}});
  EXPECT_EQ(console.record(),
            "<CLS><AT 12,12>Execution Error # 53  File NOT found\n<BEL>"
            "<AT 25,1>");
  EXPECT_FALSE(files.isOpen(1));
  // Reading the line back shows that it reached the file once the trap had closed it.
  EXPECT_EQ(readFile(dir.file("REPLY.OUT")), "written before the failure\r\n");
  EXPECT_EQ(readFile(dir.file("ERROR.LOG")), errorLogEntry(53, "KORVAN.CFG"));
}

// In the last case the Ctrl-Z lies 201 bytes before the end, so it is kept as data and the entry
// goes after the last b.
TEST(ErrorLogTest, AppendingStartsAtAControlZAmongTheLast128Bytes) {
  struct {
    const char* name;
    std::string before;
    std::string after;  // what is kept in front of the new entry
  } cases[] = {
      {"no Ctrl-Z", "old\r\n", "old\r\n"},
      {"Ctrl-Z at the end", "old\r\n\x1a", "old\r\n"},
      {"first of two Ctrl-Z near the end", "old\x1a\x1a\r\n", "old"},
      {"Ctrl-Z more than 128 bytes before the end",
       "a\x1a" + std::string(200, 'b'), "a\x1a" + std::string(200, 'b')},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir.file("ERROR.LOG"), c.before);
    testing::HostFileSystem fileSystem;
    FileTable files(fileSystem);
    appendErrorLogEntry(files, 61, "KORVAN.CFG");
    EXPECT_EQ(readFile(dir.file("ERROR.LOG")),
              c.after + errorLogEntry(61, "KORVAN.CFG"))
        << c.name;
  }
}

TEST(ErrorLogTest, TextAfterTheControlZThatIsLongerIsWrittenOver) {
  TempDir dir;
  std::string tail(120, 'z');
  writeFile(dir.file("ERROR.LOG"), "old\x1a" + tail);
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  appendErrorLogEntry(files, 5, "");
  std::string entry = errorLogEntry(5, "");
  // The entry has 108 bytes: it takes the place of the Ctrl-Z and of 107 z, leaving 13 of the 120.
  // An entry longer than the tail would leave nothing to check.
  ASSERT_LT(entry.size(), tail.size());
  // The file is not cut: what lies beyond the new entry stays.
  EXPECT_EQ(readFile(dir.file("ERROR.LOG")),
            "old" + entry + tail.substr(entry.size() - 1));
}

}  // namespace
}  // namespace korvan
