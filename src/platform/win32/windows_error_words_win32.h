// A Windows error as a sysop reads it: Windows' own words for it, then its
// number, "The system cannot find the path specified (Windows error 3)".
#ifndef KORVAN_PLATFORM_WIN32_WINDOWS_ERROR_WORDS_WIN32_H_
#define KORVAN_PLATFORM_WIN32_WINDOWS_ERROR_WORDS_WIN32_H_

#include "common/text.h"

namespace korvan {

Text windowsErrorWords(unsigned long error);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_WINDOWS_ERROR_WORDS_WIN32_H_
