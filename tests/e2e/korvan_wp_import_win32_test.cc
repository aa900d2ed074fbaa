// korvan-wp import on Windows while a reader holds WP.DAT open as korvan's
// runs do (sharing reading, writing and deleting): where the host refuses to
// replace an open file (wine, Windows before 10) the import says it waits,
// and goes through once the reader has closed; korvan then lists the new
// file.
#include <gtest/gtest.h>
#include <windows.h>

#include <ctime>
#include <string>

#include "e2e/bbs_directory.h"
#include "support/background_program.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

using testing::BackgroundProgram;
using testing::BbsDirectoryTest;
using testing::builtProgram;
using testing::ProgramResult;
using testing::writeFile;

class KorvanWpImportWin32Test : public BbsDirectoryTest {};

// The date of an entry seen today, as a WP Update line gives it (YYMMDD).
std::string today() {
  std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%y%m%d", std::gmtime(&now));
  return text;
}

TEST_F(KorvanWpImportWin32Test, ImportWaitsForAReaderOfTheWhitePages) {
  std::string whitePages = dir_.file("WP.DAT");
  std::string first = dir_.file("WP1.TXT"), second = dir_.file("WP2.TXT");
  writeFile(first, "On " + today() + " Q1AAA/U @ Q2BBS.#23 zip 1 A B\r\n");
  writeFile(second, "On " + today() + " Q1BBB/U @ Q3BBS.#23 zip 1 B C\r\n");
  ASSERT_EQ(dir_.run("korvan-wp",
                     {"import", "--from", "bulletin", "-o", whitePages, first})
                .exitCode,
            0);
  HANDLE reader =
      CreateFileA(whitePages.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  BackgroundProgram import(
      builtProgram("korvan-wp"),
      {"import", "--from", "bulletin", "-o", whitePages, first, second},
      dir_.options());
  // Either the host replaced the file under the reader, or the import
  // waits for it: then it says so, and goes on once the reader is gone.
  bool waited = import.waitForError("for it to be closed");
  CloseHandle(reader);
  ProgramResult result = import.wait();
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  if (waited) {
    EXPECT_NE(result.standardError.find(
                  "korvan-wp: " + whitePages +
                  " is open in another program: waiting up to 10 s for it "
                  "to be closed"),
              std::string::npos)
        << result.standardError;
  }
  korvan("@U7 <Q9ZZZ> *AT U");
  ASSERT_TRUE(reply());
  EXPECT_NE(reply()->find("Q3BBS"), std::string::npos) << *reply();
}

}  // namespace
}  // namespace korvan
