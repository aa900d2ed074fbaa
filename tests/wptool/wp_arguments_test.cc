/*
 * Checks how the arguments of korvan-wp become a request, a call for help or the version, or a
 * usage error. The tables pair arguments with one line of text: expectParsed runs parseWpArguments
 * on the arguments, described turns the result into such a line, and the two lines are compared. A
 * new field of a request is therefore tested only once described prints it. The last test reads
 * the usage and help texts themselves.
 */
#include "wptool/wp_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvan {
namespace {

using Action = WpArguments::Action;

// Today is passed to the parser as a day number counted from 1970-01-01, so the default of --as-of
// does not depend on the clock. On the same count 2026-01-10 is day 20463.
constexpr std::int64_t kToday = 20000;

// A value given as "-" looks the same as a missing one, so make and make - share one expected
// line.
std::string optional(const std::optional<std::string>& text) {
  return text.value_or("-");
}

// What the command line asked for, in one line that a table can state.
std::string described(const WpArguments& parsed) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // an Action added later.
  switch (parsed.action) {
    case Action::kMake:
      return "make text=" + optional(parsed.make.text) +
             " o=" + optional(parsed.make.output);
    case Action::kDump:
      return "dump " + parsed.dumpFile;
    case Action::kGen:
      return "gen records=" + std::to_string(parsed.gen.settings.records) +
             " seed=" + std::to_string(parsed.gen.settings.seed) +
             " keys=" + std::to_string(parsed.gen.settings.keys) +
             " o=" + optional(parsed.gen.output);
    // The braces are needed because the case declares variables, and a jump to a later label may
    // not pass their initialization.
    case Action::kImport: {
      const ImportRequest& r = parsed.import;
      // The source is shown as its enumerator's number: fbb 0, bpq 1, bulletin 2, jnos 3.
      // Reordering the enumeration changes the expected lines.
      std::string line =
          "import source=" + std::to_string(static_cast<int>(r.source)) +
          " layout=" + (r.layout ? std::to_string(*r.layout) : "-") +
          " as-of=" + std::to_string(r.mapping.asOfDay) +
          " days=" + std::to_string(r.mapping.days) +
          " o=" + optional(r.output) + (r.dryRun ? " dry-run" : "") +
          (r.allowEmpty ? " allow-empty" : "") + " files=";
      // The comma after each name shows where one ends, so a list of two differs from one name
      // with a blank in it.
      for (const std::string& f : r.files) line += f + ",";
      return line;
    }
    case Action::kFind: {
      std::string line = "find " + parsed.find.file + " calls=";
      for (const std::string& c : parsed.find.calls) line += c + ",";
      return line;
    }
    case Action::kHelp:
      return "help";
    case Action::kVersion:
      return "version";
    case Action::kUsageError:
      return "usage error: " + parsed.problem +
             (parsed.showUsage ? " (with usage)" : "");
  }
  return "?";
}

// The label for a failing case. The program name is added here because the parser is given only
// the arguments after it.
std::string commandLine(const std::vector<std::string_view>& args) {
  std::string line = "korvan-wp";
  for (std::string_view arg : args) line.append(" ").append(arg);
  return line;
}

// The arguments are views that own no text; the tables fill them from string literals, which last
// as long as the program.
struct Case {
  std::vector<std::string_view> args;
  std::string parsed;
};

void expectParsed(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(commandLine(c.args));
    EXPECT_EQ(described(parseWpArguments(c.args, kToday)), c.parsed);
  }
}

// Options left out show their defaults: seed 1, 300 keys, 90 days. After -- a word that starts
// with a dash is a file name, and dump takes -o as its FILE even without that. --help is answered
// although an unknown option follows it.
TEST(WpArgumentsTest, CommandsGiveTheirRequests) {
  expectParsed({
      {{"make"}, "make text=- o=-"},
      {{"make", "-o", "WP.DAT", "wp.txt"}, "make text=wp.txt o=WP.DAT"},
      {{"make", "--", "-o"}, "make text=-o o=-"},
      {{"make", "-"}, "make text=- o=-"},
      {{"dump", "WP.DAT"}, "dump WP.DAT"},
      {{"dump", "-o"}, "dump -o"},
      {{"gen", "--records", "10"}, "gen records=10 seed=1 keys=300 o=-"},
      {{"gen", "--keys", "7", "-o", "G", "--seed", "3", "--records", "0"},
       "gen records=0 seed=3 keys=7 o=G"},
      {{"import", "--from", "jnos", "wpages"},
       "import source=3 layout=- as-of=20000 days=90 o=- files=wpages,"},
      {{"import", "--from", "fbb", "--layout", "194", "--as-of", "2026-01-10",
        "--days", "0", "-o", "WP.DAT", "a", "b"},
       "import source=0 layout=194 as-of=20463 days=0 o=WP.DAT files=a,b,"},
      {{"import", "--allow-empty", "--from", "bulletin", "x"},
       "import source=2 layout=- as-of=20000 days=90 o=- allow-empty "
       "files=x,"},
      {{"import", "--from", "bpq", "--dry-run", "-o", "W", "x"},
       "import source=1 layout=- as-of=20000 days=90 o=W dry-run files=x,"},
      {{"find", "WP.DAT", "Q1ABC"}, "find WP.DAT calls=Q1ABC,"},
      {{"find", "WP.DAT", "q1abc", "Q2BBS"}, "find WP.DAT calls=q1abc,Q2BBS,"},
      {{"--help", "--bogus"}, "help"},
      {{"-h"}, "help"},
      {{"--version"}, "version"},
  });
}

// The usage text is asked for only when the command is missing or unknown; a fault within a known
// command gives its message alone. 4294967297 is one above the limit of 2^32, a limit that itself
// does not fit 32 bits. Control bytes of an argument are escaped in the message, so the terminal
// does not act on them.
TEST(WpArgumentsTest, FaultsAreNamedWithTheirCommand) {
  expectParsed({
      {{}, "usage error:  (with usage)"},
      {{"frob"}, "usage error: unknown command frob (with usage)"},
      {{"fr\x1b[2J"}, "usage error: unknown command fr\\x1B[2J (with usage)"},
      {{"make", "a", "b"}, "usage error: make takes at most one TEXT"},
      {{"make", "-o"}, "usage error: make: -o needs a file name"},
      {{"make", "-o", "A", "-o", "B"}, "usage error: make: -o given twice"},
      {{"dump"}, "usage error: dump takes one FILE"},
      {{"gen"}, "usage error: gen: --records N is needed"},
      {{"gen", "--records", "1", "x"}, "usage error: gen: unexpected x"},
      {{"gen", "--records", "4294967297"},
       "usage error: gen: --records takes a whole number from 0 to "
       "4294967296"},
      {{"gen", "--records", "1", "--keys", "0"},
       "usage error: gen: --keys takes a whole number from 1 to 1000000"},
      {{"gen", "--size", "1"}, "usage error: gen: unknown option --size"},
      {{"find", "WP.DAT"},
       "usage error: find takes a FILE and at least one CALL"},
      {{"find", "-x", "WP.DAT", "Q1ABC"},
       "usage error: find: unknown option -x"},
  });
}

// Cases are built to break one rule at a time: the repeated --dry-run comes with -o, so that only
// the repetition is at fault, and --layout 202 is a valid layout given with the wrong source. The
// hint about lower case appears for Jnos, which differs from a source only in case, and not for
// wp. 2025-02-30 has the right shape but is no day of the calendar.
TEST(WpArgumentsTest, ImportsCrossOptionRulesAreKept) {
  expectParsed({
      {{"import", "x"},
       "usage error: import: --from fbb, bpq, bulletin or jnos is needed"},
      {{"import", "--from", "wp", "x"},
       "usage error: import: unknown source --from wp: give fbb, bpq, "
       "bulletin or jnos"},
      {{"import", "--from", "Jnos", "x"},
       "usage error: import: unknown source --from Jnos: give fbb, bpq, "
       "bulletin or jnos, in lower case"},
      {{"import", "--from", "\x07", "x"},
       "usage error: import: unknown source --from \\x07: give fbb, bpq, "
       "bulletin or jnos"},
      {{"import", "--from", "jnos"},
       "usage error: import: name at least one SOURCE file"},
      {{"import", "--from", "fbb", "--layout", "200", "x"},
       "usage error: import: --layout takes 194 or 202"},
      {{"import", "--from", "jnos", "--layout", "202", "x"},
       "usage error: import: --layout is for --from fbb only"},
      {{"import", "--from", "jnos", "--as-of", "2025-02-30", "x"},
       "usage error: import: --as-of takes a date YYYY-MM-DD"},
      {{"import", "--from", "jnos", "--days", "1000001", "x"},
       "usage error: import: --days takes a whole number from 0 to 1000000"},
      {{"import", "--from", "jnos", "--dry-run", "x"},
       "usage error: import: --dry-run needs -o FILE, the file it compares "
       "with"},
      {{"import", "--from", "jnos", "--dry-run", "--dry-run", "-o", "W", "x"},
       "usage error: import: --dry-run given twice"},
      {{"import", "--from", "jnos", "--allow-empty=yes", "x"},
       "usage error: import: unknown option --allow-empty=yes"},
  });
}

TEST(WpArgumentsTest, UsageNamesEverySourceAndHelpEveryCommand) {
  std::string usage = wpUsage();
  // The blank after jnos is part of the check: a source added to the end of the list makes it
  // fail.
  EXPECT_NE(usage.find("--from fbb|bpq|bulletin|jnos "), std::string::npos)
      << usage;
  std::string help = wpHelp();
  EXPECT_TRUE(help.starts_with(usage));
  // The texts that begin with a line break must stand at the start of a line.
  for (const char* text :
       {"\nmake reads", "\ndump prints", "\ngen writes", "\nfind prints",
        "\nimport reads", "  --from fbb       FBB's WP.SYS",
        "  --from bpq       LinBPQ's", "  --from bulletin  WP Update",
        "  --from jnos      JNOS's", "--allow-empty", "--dry-run",
        "The text form has one record a line"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  // Every line of the help fits a terminal of 80 columns.
  for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    // Needed when the last line has no line break: npos + 1 wraps to 0, and the loop would start
    // again from the beginning without end.
    if (end == std::string::npos) end = help.size();
    // 79 leaves the last of the 80 columns free.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace korvan
