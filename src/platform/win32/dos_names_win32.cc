/*
 * Converts names between the ANSI code page and UTF-16 and finds the directory part of a name. The
 * conversions and directoryHolding ask Windows twice, first for the size needed and then to fill a
 * buffer of that size, while directoryPartOf works on the text alone.
 */
#include "platform/win32/dos_names_win32.h"

#include <vector>

#include "platform/win32/system_calls_win32.h"

namespace korvan {

bool hostHasDrives() { return true; }

std::wstring wideName(std::string_view name) {
  // Windows treats a length of 0 as an error, so an empty name is answered here.
  if (name.empty()) return {};
  int size = systemCalls().multiByteToWideChar(
      CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  systemCalls().multiByteToWideChar(
      CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
  return wide;
}

std::string narrowName(std::wstring_view name) {
  if (name.empty()) return {};
  int size = systemCalls().wideCharToMultiByte(CP_ACP, 0, name.data(),
                                               static_cast<int>(name.size()),
                                               nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  systemCalls().wideCharToMultiByte(CP_ACP, 0, name.data(),
                                    static_cast<int>(name.size()),
                                    narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::wstring directoryHolding(const std::wstring& name) {
  DWORD size = systemCalls().getFullPathName(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::vector<wchar_t> full(size);
  wchar_t* filePart = nullptr;
  DWORD length =
      systemCalls().getFullPathName(name.c_str(), size, full.data(), &filePart);
  // A path that ends in a separator has no file part, and a length not below size means the path
  // grew between the two calls.
  if (length == 0 || length >= size || filePart == nullptr) return {};
  return std::wstring(full.data(), filePart);
}

std::string directoryPartOf(const std::string& name) {
  std::size_t separator = name.find_last_of("/\\");
  if (separator == std::string::npos) return ".";
  // At a root the separator is kept: C:\NAME gives C:\, since C: alone would mean the drive's
  // current directory, while C:\A\B gives C:\A.
  bool atRoot = separator == 0 || (separator == 2 && name[1] == ':');
  return name.substr(0, atRoot ? separator + 1 : separator);
}

}  // namespace korvan
