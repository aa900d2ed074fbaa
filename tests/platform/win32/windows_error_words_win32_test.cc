// A Windows error as the sysop reads it: Windows' words, then the number.
#include "platform/win32/windows_error_words_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace korvan {
namespace {

TEST(WindowsErrorWordsWin32Test, WordsThenTheNumber) {
  for (unsigned long error : {static_cast<unsigned long>(ERROR_PATH_NOT_FOUND),
                              static_cast<unsigned long>(ERROR_INVALID_NAME)}) {
    SCOPED_TRACE(error);
    std::string words = windowsErrorWords(error);
    std::string number = " (Windows error " + std::to_string(error) + ")";
    // Strictly longer than the number, so there is some text before it and text.back() below is
    // defined.
    ASSERT_GT(words.size(), number.size());
    EXPECT_EQ(words.substr(words.size() - number.size()), number);
    std::string text = words.substr(0, words.size() - number.size());
    // Windows' own message texts usually end in a full stop and a line end, which would break up
    // the sentence before the number.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
  }
}

TEST(WindowsErrorWordsWin32Test, AnErrorWithoutWordsIsItsNumber) {
  // 0x2000FFFF is 536936447 in decimal. Bit 29 is set, which Windows reserves for application
  // codes, so the system has no text for it.
  EXPECT_EQ(windowsErrorWords(0x2000FFFFul), "Windows error 536936447");
}

}  // namespace
}  // namespace korvan
