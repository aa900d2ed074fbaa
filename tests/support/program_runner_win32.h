// The Windows side of the program runner: the command line it gives
// CreateProcessW, for the tests of its quoting.
#ifndef KORVAN_TESTS_SUPPORT_PROGRAM_RUNNER_WIN32_H_
#define KORVAN_TESTS_SUPPORT_PROGRAM_RUNNER_WIN32_H_

#include <string>
#include <vector>

namespace korvan::testing {

// The words (each in the system's code page) as one command line that the C
// runtime's argument parser, and CommandLineToArgvW, split back into the
// same words: a word holding a blank, a tab or a quote, and the empty word,
// is quoted, with its backslashes doubled where they come before a quote.
std::wstring windowsCommandLine(const std::vector<std::string>& words);

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_PROGRAM_RUNNER_WIN32_H_
