/*
 * Runs a FileTable over real files in a temporary directory and checks the lines it reads, the
 * bytes it leaves on disk and the numbers of the errors it raises. Reading cases go through
 * allLines; the other tests open, write and close by hand. errorOf turns a raised error into its
 * number and gives 0 when nothing was raised. Files are opened by bare names and found in the
 * TempDir, so that directory is made before the table.
 */
#include "platform/file_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "support/host_calls.h"
#include "support/run_error_number.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using namespace std::string_literals;

using testing::errorOf;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Reads every line the way the help reply does: test, then read.
std::vector<std::string> allLines(const std::string& bytes) {
  TempDir dir;
  writeFile(dir.file("T.TXT"), bytes);
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  files.open(3, "T.TXT", FileMode::kInput);
  // The end is asked for before each read because readLine raises 62 once nothing is left; an
  // empty file thus gives an empty list and no error.
  std::vector<std::string> lines;
  while (!files.atEnd(3)) lines.push_back(files.readLine(3));
  return lines;
}

TEST(FileTableTest, ReadsLinesByTheDosTextRules) {
  using Lines = std::vector<std::string>;
  // Except right after a lone LF, a CR ends a line and takes one LF directly behind it along. In A
  // CR LF LF the second LF is therefore left over and becomes the text of a line of its own.
  struct {
    const char* name;
    // The NUL row needs the s suffix, or its text would stop at the first NUL. Its last NUL still
    // counts as something to read, so an empty line follows AB.
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF line ends", "A\r\nB\r\n", {"A", "B"}},
      {"last line without its end", "A\r\nB", {"A", "B"}},
      {"lone CR ends a line", "A\rB\r\n", {"A", "B"}},
      {"LF only stays in the line", "A\nB\n", {"A\nB\n"}},
      {"CR right after a lone LF stays", "A\n\rB\r\nC", {"A\n\rB", "C"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"NUL bytes dropped", "A\0B\r\n\0"s, {"AB", ""}},
      {"Ctrl-Z ends the file", "A\r\nB\x1a\r\nC\r\n", {"A", "B"}},
      {"Ctrl-Z first",
       "\x1a"
       "A\r\n",
       {}},
      {"empty file", "", {}},
      {"CR LF LF", "A\r\n\n", {"A", "\n"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allLines(c.bytes), c.lines) << c.name;
  }
}

TEST(FileTableTest, LongLinesAreWholeUpToTheTextLimit) {
  std::string longest(kTextLimit, 'x');
  EXPECT_EQ(allLines(std::string(1000, 'y') + "\r\n"),
            std::vector<std::string>{std::string(1000, 'y')});
  EXPECT_EQ(allLines(longest), std::vector<std::string>{longest});
  // NULs do not count toward the limit, since they are never kept.
  EXPECT_EQ(allLines(longest + std::string(10, '\0')),
            std::vector<std::string>{longest});
  EXPECT_EQ(errorOf([&] { allLines(longest + "x"); }), 14);
}

// A file is read ahead in a small block first, then in large ones: a CR LF
// split between two reads, or a CR at the end of one, still ends one line.
TEST(FileTableTest, LineEndsAcrossTheReadsAheadAreWhole) {
  // Offsets count from 0: a CR at 4095 is the last of the first 4096 bytes and its LF the first of
  // the next block. 69631 does the same for 4096 + 65536 bytes.
  for (std::size_t crAt : {4094u, 4095u, 4096u, 69630u, 69631u, 69632u}) {
    std::string bytes;
    std::vector<std::string> lines;
    // A filler line takes at most 199 + 2 bytes and is added only while more than 250 are left, so
    // the subtraction below cannot wrap and the z line's CR lands exactly at crAt.
    while (bytes.size() + 250 < crAt) {
      lines.emplace_back(100 + lines.size() % 100, 'a' + lines.size() % 26);
      bytes += lines.back() + "\r\n";
    }
    lines.emplace_back(crAt - bytes.size(), 'z');
    lines.emplace_back("last");
    bytes += lines[lines.size() - 2] + "\r\nlast\r\n";
    EXPECT_EQ(allLines(bytes), lines) << "the CR at byte " << crAt;
  }
}

TEST(FileTableTest, ReadingPastTheEndIs62) {
  TempDir dir;
  // The literal is split because B is a hex digit and would otherwise be read as part of the
  // escape.
  writeFile(dir.file("T.TXT"),
            "A\x1a"
            "B");
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  files.open(1, "T.TXT", FileMode::kInput);
  EXPECT_EQ(files.readLine(1), "A");
  EXPECT_TRUE(files.atEnd(1));
  EXPECT_EQ(errorOf([&] { files.readLine(1); }), 62);
}

TEST(FileTableTest, FileNumbersFollowTheDosRules) {
  TempDir dir;
  writeFile(dir.file("IN.TXT"), "x\r\n");
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  EXPECT_EQ(files.lowestFree(), 1);
  files.open(1, "IN.TXT", FileMode::kInput);
  files.open(3, "OUT.TXT", FileMode::kOutput);
  EXPECT_EQ(files.lowestFree(), 2);
  EXPECT_EQ(errorOf([&] { files.open(1, "OTHER", FileMode::kOutput); }), 55);
  // The same file open twice while one of the two writes.
  EXPECT_EQ(errorOf([&] { files.open(2, "out.txt", FileMode::kAppend); }), 55);
  // IN.TXT is open for reading on number 1, so the refusal has to come before the output mode
  // empties the file.
  EXPECT_EQ(errorOf([&] { files.open(2, "IN.TXT", FileMode::kOutput); }), 55);
  EXPECT_EQ(readFile(dir.file("IN.TXT")), "x\r\n");  // not emptied
  EXPECT_NO_THROW(files.open(2, "IN.TXT", FileMode::kInput));
  EXPECT_EQ(errorOf([&] { files.writeLine(1, "x"); }), 54);
  EXPECT_EQ(errorOf([&] { files.atEnd(3); }), 54);
  EXPECT_EQ(errorOf([&] { files.writeLine(9, "x"); }), 52);
  EXPECT_EQ(errorOf([&] { files.open(4, "", FileMode::kOutput); }), 52);
  EXPECT_EQ(errorOf([&] { files.open(0, "A", FileMode::kOutput); }), 52);
  EXPECT_EQ(errorOf([&] { files.open(256, "A", FileMode::kOutput); }), 52);
  files.close(9);  // closing a closed number does nothing
  files.closeAll();
  EXPECT_EQ(files.lowestFree(), 1);
}

TEST(FileTableTest, WritesItemsJoinedAndLinesEndedWithCrLf) {
  TempDir dir;
  // Longer than what the test writes, so any old bytes left behind would show at the end.
  writeFile(dir.file("OUT.TXT"), "old contents that are longer");
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  files.open(1, "OUT.TXT", FileMode::kOutput);
  files.write(1, "A");
  files.write(1, "B");
  files.writeLine(1, "");
  files.writeLine(1, "C");
  files.close(1);
  EXPECT_EQ(readFile(dir.file("OUT.TXT")), "AB\r\nC\r\n");
}

TEST(FileTableTest, AFailedWriteIs61AndKeepsWhatWasWrittenBefore) {
  TempDir dir;
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  files.open(1, "OUT.TXT", FileMode::kOutput);
  std::string big(200 * 1024, 'a');
  testing::FailCall<testing::kWriteCall> diskFull(/*fromUse=*/2,
                                                  testing::kDiskFullFault);
  // The big text reaches the host in the one write call that succeeds. The short one after it is
  // held back, so its failure appears only at close, which frees the number all the same.
  EXPECT_EQ(errorOf([&] { files.write(1, big); }), 0);  // the first write
  files.write(1, "more");
  EXPECT_EQ(errorOf([&] { files.close(1); }), 61);
  EXPECT_FALSE(files.isOpen(1));
  EXPECT_EQ(readFile(dir.file("OUT.TXT")).size(), big.size());
}

TEST(FileTableTest, RecordFilesReportLengthAndReadAtAnOffset) {
  TempDir dir;
  writeFile(dir.file("WP.DAT"), "0123456789");
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  files.open(1, "wp.dat", FileMode::kRandom);
  EXPECT_EQ(files.length(1), 10u);
  char buffer[8] = {};
  // Eight bytes are asked for at offset 6 of 10, so only four come back.
  EXPECT_EQ(files.readAt(1, 6, buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  files.open(2, "NEW.DAT", FileMode::kRandom);
  EXPECT_EQ(files.length(2), 0u);
  EXPECT_TRUE(testing::fileExists(dir.file("NEW.DAT")));
}

}  // namespace
}  // namespace korvan
