/*
 * Checks how a file copy handed to cmd.exe is worded, and what is left behind when it cannot run.
 * Two tests call copyCommandLine alone, which yields a whole command line or nothing. The other
 * two run copyFile in a temporary directory and judge it by the files found there afterwards.
 */
#include "platform/win32/command_interpreter_win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/run_error_number.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(CommandInterpreterWin32Test, CommandLineQuotesNamesForCmd) {
  std::optional<std::wstring> line =
      copyCommandLine(L"C:\\windows\\system32\\cmd.exe",
                      L"C:/BBS (main)/WP.DAT", L"R&D\\KVC1.TMP");
  ASSERT_TRUE(line);
  // The slash in the source becomes a backslash, since copy would read it as the start of a
  // switch. /d skips AutoRun commands, /v:off turns delayed expansion off and /y stops the
  // overwrite question.
  EXPECT_EQ(*line,
            L"\"C:\\windows\\system32\\cmd.exe\" /d /v:off /c copy /y "
            L"\"C:\\BBS (main)\\WP.DAT\" \"R&D\\KVC1.TMP\"");
}

// What cmd would act on even within quotes never reaches it.
TEST(CommandInterpreterWin32Test, NamesCmdWouldInterpretAreRefused) {
  // Quotes do not stop %PATH% from expanding, and a quote or line end within the name would end
  // the quoted argument early.
  for (const wchar_t* name :
       {L"WP%PATH%.DAT", L"WP\".DAT", L"WP!X!.DAT", L"WP\r\nDEL X", L""}) {
    EXPECT_FALSE(copyCommandLine(L"cmd.exe", name, L"COPY.DAT"));
    EXPECT_FALSE(copyCommandLine(L"cmd.exe", L"WP.DAT", name));
  }
}

// A name cmd would act on is never copied: the target stays as it was.
TEST(CommandInterpreterWin32Test, RefusedCopyLeavesTheTargetAlone) {
  TempDir dir;
  writeFile(dir.file("COPY.DAT"), "old");
  writeFile(dir.file("WP%X%.DAT"), "new");
  Win32CommandInterpreter interpreter;
  interpreter.copyFile("WP%X%.DAT", "COPY.DAT", "KORVAN.TMP");
  EXPECT_EQ(readFile(dir.file("COPY.DAT")), "old");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  // The two files written above, plus one that copyFile itself leaves behind.
  EXPECT_EQ(entries, 3);
}

TEST(CommandInterpreterWin32Test, InterpreterThatCannotStartIs53) {
  TempDir dir;
  writeFile(dir.file("WP.DAT"), "x");
  Win32CommandInterpreter interpreter(L"C:\\no\\such\\cmd.exe");
  EXPECT_EQ(testing::errorOf([&] {
              interpreter.copyFile("WP.DAT", "COPY.DAT", "KORVAN.TMP");
            }),
            53);
  EXPECT_FALSE(fileExists(dir.file("COPY.DAT")));
}

}  // namespace
}  // namespace korvan
