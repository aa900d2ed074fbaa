// How korvan's texts for the sysop (--help, --init, --check) fit the host:
// the command interpreter the sysop types in (a POSIX shell, or Windows'
// cmd) and the tools at hand. A run's replies and console lines never use
// them: they are alike on every host.
#ifndef KORVAN_PLATFORM_HOST_WORDS_H_
#define KORVAN_PLATFORM_HOST_WORDS_H_

#include <string>
#include <string_view>

namespace korvan {

struct HostWords {
  // Around a request line in a command: ' for a shell, " for cmd.
  char commandQuote;
  // Between a directory and a name in a path: / or \.
  char directorySeparator;
  // Whether a path in a command the sysop is told to type stands in double
  // quotes (cmd: a name may hold blanks).
  bool quotedPaths;
  // How to give a file DOS line ends, within a sentence.
  std::string_view lineEndsAdvice;
  // The host --init's hint names when given none (fbb, bpq32).
  std::string_view initHost;
  // Whether korvan with no arguments at all shows its usage: on Windows,
  // where every host gives a request line, only a sysop starts it bare;
  // elsewhere it is an empty request line, as always.
  bool bareCommandLineShowsUsage;
};

const HostWords& hostWords();

// The path as a command the sysop is told to type gives it here.
std::string pathInCommand(std::string_view path);
// directory and name joined with the host's separator.
std::string pathJoined(std::string_view directory, std::string_view name);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_HOST_WORDS_H_
