// DOS names on Windows, which resolves them natively: letter case does not
// matter, "\" and "/" separate directories and a drive prefix names a real
// drive. Names are bytes in the system's ANSI code page, converted as the
// ANSI calls of Windows convert them.
#ifndef KORVAN_PLATFORM_WIN32_DOS_NAMES_WIN32_H_
#define KORVAN_PLATFORM_WIN32_DOS_NAMES_WIN32_H_

#include <string>
#include <string_view>

#include "platform/dos_names.h"

namespace korvan {

// The name as Windows takes it (UTF-16), and back.
std::wstring wideName(std::string_view name);
std::string narrowName(std::wstring_view name);

// The directory that holds the named file, as a full path with a trailing
// "\", or empty when Windows cannot make a full path of the name.
std::wstring directoryHolding(const std::wstring& name);
// The directory part of a name as it was given: "." for a bare name, the
// root itself for \NAME or C:\NAME, "/" and "\" alike as separators.
std::string directoryPartOf(const std::string& name);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_DOS_NAMES_WIN32_H_
