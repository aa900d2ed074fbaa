/*
 * Turns a Windows error number into one line of text, falling back to the number alone when
 * Windows has no words for it.
 */
#include "platform/win32/windows_error_words_win32.h"

#include <windows.h>

#include <string>

#include "platform/win32/system_calls_win32.h"

namespace korvan {

Text windowsErrorWords(unsigned long error) {
  char* text = nullptr;
  // Windows allocates the buffer, so it is copied and then released with localFree.
  DWORD size = systemCalls().formatMessage(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  Text words = size > 0 ? Text(text, size) : Text();
  if (text != nullptr) systemCalls().localFree(text);
  // "Access is denied.\r\n" for 5 becomes "Access is denied (Windows error 5)".
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' ||
                            words.back() == '.' || words.back() == ' ')) {
    words.pop_back();
  }
  Text number = "Windows error " + std::to_string(error);
  return words.empty() ? number : words + " (" + number + ")";
}

}  // namespace korvan
