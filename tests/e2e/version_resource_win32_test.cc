// Each Windows program carries a version resource with the project's
// version, as Explorer's Properties and the sysop's tools read it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "common/version.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

// Each char becomes one wchar_t with no code page conversion, so the result is right for ASCII
// text only.
std::wstring wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// Reads up to the terminating null and keeps the low byte of each character, which again suits
// ASCII only.
std::string narrow(const wchar_t* text) {
  std::string result;
  for (; *text != L'\0'; ++text) result += static_cast<char>(*text);
  return result;
}

// One text of the resource's US English (Unicode) table, or "missing".
std::string versionText(const std::vector<char>& resource,
                        const std::string& name) {
  void* value = nullptr;
  UINT length = 0;
  std::wstring path = L"\\StringFileInfo\\040904B0\\" + wide(name);
  // On success value points into resource itself, so the text is copied out by narrow() while the
  // buffer is alive. An absent or empty entry gives a word that fails the caller's comparison
  // readably.
  if (!VerQueryValueW(resource.data(), path.c_str(), &value, &length) ||
      length == 0) {
    return "missing";
  }
  return narrow(static_cast<const wchar_t*>(value));
}

TEST(VersionResourceWin32Test, EachProgramCarriesTheProjectsVersion) {
  for (const char* program : {"korvan", "korvan-wp", "korvan-callbook",
                              "korvan-session", "korvan-pg"}) {
    SCOPED_TRACE(program);
    std::wstring path = wide(testing::builtProgram(program));
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    // The size call reports failure as 0; the assertion then ends the whole test, so later
    // programs are not checked.
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> resource(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, resource.data()));
    EXPECT_EQ(versionText(resource, "ProductVersion"), KORVAN_VERSION);
    EXPECT_EQ(versionText(resource, "FileVersion"), KORVAN_VERSION);
    EXPECT_EQ(versionText(resource, "ProductName"), "Korvan");
    EXPECT_EQ(versionText(resource, "OriginalFilename"),
              std::string(program) + ".exe");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(resource.data(), L"\\",
                               reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two 16-bit numbers: dwFileVersionMS 0x00010002 and dwFileVersionLS
    // 0x00030000 give "1.2.3". The low word of dwFileVersionLS, the fourth number, is not
    // compared.
    std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                          std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                          std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, KORVAN_VERSION);
  }
}

}  // namespace
}  // namespace korvan
