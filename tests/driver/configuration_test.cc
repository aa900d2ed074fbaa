/*
 * Checks how KORVAN.CFG becomes a Configuration: which lines count, how each is cleaned, and when
 * there is no configuration at all. Each test writes the file into a TempDir, then calls
 * readConfiguration with a file system and a FileTable. That call is given no path, so the
 * directory has to be in place first. A missing or too short file gives an empty optional, while
 * an overlong line raises a RunError.
 */
#include "driver/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/run_error.h"
#include "support/host_calls.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using namespace std::string_literals;

using testing::TempDir;
using testing::writeFile;

// An expected value of nullopt means that no configuration may come out of the bytes.
struct ConfigCase {
  const char* name;
  std::string bytes;
  std::optional<Configuration> expected;
};

// Takes the texts as they should be after reading. Both paths have the same type, so swapping them
// would compile; the order must stay that of Configuration's fields.
Configuration config(Text home, Text whitePages, Text copy, Text note) {
  return {std::move(home), std::move(whitePages), std::move(copy),
          std::move(note)};
}

const ConfigCase kCases[] = {
    {"four plain lines", "HOME\\\r\nWP.DAT\r\nWP.DAT\r\nNote\r\n",
     config("HOME\\", "WP.DAT", "WP.DAT", "Note")},
    {"three lines only", "A\r\nB\r\nC\r\n", std::nullopt},
    {"empty fourth line", "A\r\nB\r\nC\r\n\r\n", config("A", "B", "C", "")},
    {"empty lines before 1, 2 and 3 are skipped",
     "\r\n\r\nA\r\n\r\nB\r\n\r\n\r\nC\r\nN\r\n", config("A", "B", "C", "N")},
    {"an empty line after line 3 is line 4", "A\r\nB\r\nC\r\n\r\nNote\r\n",
     config("A", "B", "C", "")},
    {"line 1 of blanks", "   \r\nB\r\nC\r\nN\r\n", config("", "B", "C", "N")},
    {"path upper-cased and trimmed", "A\r\n  c:\\bbs\\wp.dat  \r\nC\r\nN\r\n",
     config("A", "C:\\BBS\\WP.DAT", "C", "N")},
    {"note of blanks", "A\r\nB\r\nC\r\n    \r\n", config("A", "B", "C", "")},
    {"note keeps case and trailing blanks",
     "A\r\nB\r\nC\r\n  Welcome to the service  \r\n",
     config("A", "B", "C", "Welcome to the service  ")},
    {"Ctrl-Z right after line 3", "A\r\nB\r\nC\r\n\x1aNote\r\n", std::nullopt},
    {"last line without its line end", "A\r\nB\r\nC\r\nNote",
     config("A", "B", "C", "Note")},
    {"LF-only line ends read as one line", "A\nB\nC\nN\n", std::nullopt},
    {"lone CR line ends", "A\rB\rC\rN\r", config("A", "B", "C", "N")},
    {"NUL bytes are dropped", "A\0\r\nB\r\n\0C\r\nN\0\r\n"s,
     config("A", "B", "C", "N")},
    {"a line of NULs only is empty and skipped",
     "\0\0\r\nA\r\nB\r\nC\r\nN\r\n"s, config("A", "B", "C", "N")},
    {"empty file", "", std::nullopt},
    {"equal paths after reading", "A\r\n wp.dat\r\nWP.DAT \r\n\r\n",
     config("A", "WP.DAT", "WP.DAT", "")},
};

TEST(ConfigurationTest, ReadsTheFourLinesByTheirRules) {
  for (const ConfigCase& c : kCases) {
    TempDir dir;
    writeFile(dir.file("KORVAN.CFG"), c.bytes);
    testing::HostFileSystem fileSystem;
    FileTable files(fileSystem);
    std::optional<Configuration> got = readConfiguration(fileSystem, files);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    // Both sides are empty here, so there are no fields to compare.
    if (!got) continue;
    EXPECT_EQ(got->homeDirectory, c.expected->homeDirectory) << c.name;
    EXPECT_EQ(got->whitePagesFilePath, c.expected->whitePagesFilePath)
        << c.name;
    EXPECT_EQ(got->workingCopyPath, c.expected->workingCopyPath) << c.name;
    EXPECT_EQ(got->sysopNote, c.expected->sysopNote) << c.name;
  }
}

TEST(ConfigurationTest, FileStaysOpenOnlyAfterAnEmptyFourthLine) {
  struct {
    const char* bytes;
    bool open;
  } cases[] = {
      {"A\r\nB\r\nC\r\n\r\n", true},
      {"A\r\nB\r\nC\r\n   \r\n", false},
      {"A\r\nB\r\nC\r\nNote\r\n", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir.file("KORVAN.CFG"), c.bytes);
    testing::HostFileSystem fileSystem;
    FileTable files(fileSystem);
    ASSERT_TRUE(readConfiguration(fileSystem, files)) << c.bytes;
    EXPECT_EQ(files.isOpen(1), c.open) << c.bytes;
  }
}

// Each block has its own TempDir, so no file or directory of one case is there for the next.
TEST(ConfigurationTest, MissingHiddenOrDirectoryConfigurationIsNotFound) {
  testing::HostFileSystem fileSystem;
  {
    TempDir dir;
    FileTable files(fileSystem);
    EXPECT_FALSE(readConfiguration(fileSystem, files));
  }
  {
    TempDir dir;
    std::filesystem::create_directory(dir.file("KORVAN.CFG"));
    FileTable files(fileSystem);
    EXPECT_FALSE(readConfiguration(fileSystem, files));
  }
  {
    TempDir dir;  // a hidden file of a case-insensitive match is not found
    writeFile(dir.file(".korvan.cfg"), "A\r\nB\r\nC\r\nN\r\n");
    FileTable files(fileSystem);
    EXPECT_FALSE(readConfiguration(fileSystem, files));
  }
}

TEST(ConfigurationTest, NameIsFoundWithoutRegardToLetterCase) {
  TempDir dir;
  writeFile(dir.file("korvan.cfg"), "A\r\nB\r\nC\r\nN\r\n");
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  ASSERT_TRUE(readConfiguration(fileSystem, files));
}

TEST(ConfigurationTest, LineBeyondTheTextLimitIsError14) {
  TempDir dir;
  // 1 << 20 is 1,048,576 bytes before the line end.
  writeFile(dir.file("KORVAN.CFG"), std::string(1 << 20, 'x') + "\r\n");
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  try {
    readConfiguration(fileSystem, files);
    FAIL() << "a 1 MB configuration line was read";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), 14);
  }
}

TEST(ConfigurationTest, BinaryJunkNeverCrashes) {
  std::string junk;
  // 131 is odd, so 256 steps in a row meet every byte value once, and 4096 bytes hold each 16
  // times. The first carriage return is at index 2 and the first Ctrl-Z at index 49.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
  TempDir dir;
  writeFile(dir.file("KORVAN.CFG"), junk);
  testing::HostFileSystem fileSystem;
  FileTable files(fileSystem);
  // Either a configuration or none; no other failure.
  EXPECT_NO_THROW(readConfiguration(fileSystem, files));
}

TEST(ConfigurationTest, SetupFileMessageNamesTheFile) {
  EXPECT_EQ(setupFileMessage("KORVAN.CFG"),
            "*** Korvan ERROR *** Bad or missing setup file, have you edited "
            "KORVAN.CFG ?");
}

}  // namespace
}  // namespace korvan
