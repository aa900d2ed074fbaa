/*
 * Checks how the resident callbook's command line is parsed and what its help text says. Two
 * table-driven tests pass rows of arguments to parseResidentArguments: one expects the serve
 * action with exact settings, the other a help, version or usage-error action with its exact
 * message. Small helpers build the expected settings, and turn actions and arguments into text
 * that a failing row can be known by. The last test compares residentHelp with the host that
 * hostHasDrives reports.
 */
#include "resident/resident_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_names.h"

namespace korvan {
namespace {

using Action = ResidentArguments::Action;

// Comparing names lets a failed expectation print words. The switch has no default label, so a
// compiler can warn of a missing enumerator.
std::string actionName(Action action) {
  switch (action) {
    case Action::kServe:
      return "serve";
    case Action::kHelp:
      return "help";
    case Action::kVersion:
      return "version";
    case Action::kUsageError:
      return "usage error";
  }
  return "?";
}

// The default arguments are what the parser must give when an option is absent, so a row names
// only what its command line changes.
ResidentSettings served(std::string path, std::uint8_t id = 0x99,
                        CallbookFormat format = CallbookFormat::kText,
                        bool force = false) {
  ResidentSettings settings;
  settings.id = id;
  settings.database = {std::move(path), format, force};
  settings.formatName = format == CallbookFormat::kUls ? "uls" : "text";
  return settings;
}

std::string commandLine(const std::vector<std::string_view>& args) {
  std::string line = "korvan-callbook";
  for (std::string_view arg : args) line.append(" ").append(arg);
  return line;
}

// A repeated option takes its last value. &HC8 is 12 * 16 + 8 = 200, the same id as --mux=200; 300
// does not fit a byte and leaves 0x99 without a problem. --db takes the next argument even when it
// looks like an option.
TEST(ResidentArgumentsTest, CommandLinesToServeGiveTheirSettings) {
  struct Case {
    std::vector<std::string_view> args;
    ResidentSettings settings;
  } cases[] = {
      {{"--db", "cb.txt"}, served("cb.txt")},
      {{"--db=cb.txt"}, served("cb.txt")},
      {{"--format", "uls", "--db", "EN.dat"},
       served("EN.dat", 0x99, CallbookFormat::kUls)},
      {{"--format=uls", "--format=text", "--db=a"}, served("a")},
      {{"--mux", "&HC8", "--db", "a"}, served("a", 0xC8)},
      {{"--mux=200", "--db", "a"}, served("a", 0xC8)},
      {{"--mux", "300", "--db", "a"}, served("a", 0x99)},
      {{"--db", "a", "--force"},
       served("a", 0x99, CallbookFormat::kText, true)},
      {{"--db", "--force"}, served("--force")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(commandLine(c.args));
    ResidentArguments parsed = parseResidentArguments(c.args);
    EXPECT_EQ(actionName(parsed.action), actionName(Action::kServe));
    EXPECT_EQ(parsed.problem, "");
    EXPECT_EQ(parsed.settings, c.settings);
  }
}

// The first deciding argument wins, so --help hides a later --bogus but not an earlier one. An
// empty --db= counts as no file, while a bare --db lacks its value.
TEST(ResidentArgumentsTest, OtherCommandLinesGiveTheirActionOrTheirFault) {
  struct Case {
    std::vector<std::string_view> args;
    Action action;
    std::string problem;
  } cases[] = {
      {{"--help", "--bogus"}, Action::kHelp, ""},
      {{"--db", "a", "--version"}, Action::kVersion, ""},
      {{"--bogus", "--help"}, Action::kUsageError, "unknown argument --bogus"},
      {{}, Action::kUsageError, "--db FILE is required"},
      {{"--force"}, Action::kUsageError, "--db FILE is required"},
      {{"--db"}, Action::kUsageError, "--db needs a value"},
      {{"--db="}, Action::kUsageError, "--db FILE is required"},
      {{"--mux"}, Action::kUsageError, "--mux needs a value"},
      {{"--format", "xml", "--db", "a"},
       Action::kUsageError,
       "--format is text or uls, not xml"},
      {{"--force=yes", "--db", "a"},
       Action::kUsageError,
       "unknown argument --force=yes"},
      {{"--dbx", "a"}, Action::kUsageError, "unknown argument --dbx"},
      {{"cb.txt"}, Action::kUsageError, "unknown argument cb.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(commandLine(c.args));
    ResidentArguments parsed = parseResidentArguments(c.args);
    EXPECT_EQ(actionName(parsed.action), actionName(c.action));
    EXPECT_EQ(parsed.problem, c.problem);
  }
}

// The help tells how this host's sysop reaches, stops and reloads the
// callbook: the Unix socket and signals, or on Windows the named pipe and
// the console's Ctrl-C and Ctrl-Break; the rest is alike.
TEST(ResidentArgumentsTest, TheHelpTellsThisHostsPlaceAndStops) {
  std::string help = residentHelp();
  bool windows = hostHasDrives();
  for (const char* posixWord : {"Socket:", "SIGHUP", "XDG_RUNTIME_DIR"}) {
    // Comparing two bools checks both directions: the word must be absent on Windows and present
    // elsewhere.
    EXPECT_EQ(help.find(posixWord) == std::string::npos, windows) << posixWord;
  }
  for (const char* windowsWord :
       {"Pipe:", "\\\\.\\pipe\\korvan-", "Ctrl-Break"}) {
    EXPECT_EQ(help.find(windowsWord) == std::string::npos, !windows)
        << windowsWord;
  }
  EXPECT_NE(help.find("Formats:"), std::string::npos);
  EXPECT_NE(help.find("Exit status: 0 once stopped"), std::string::npos);
  EXPECT_EQ(help.find("\n\n\n"), std::string::npos) << help;
}

}  // namespace
}  // namespace korvan
