/*
 * Checks how an adapter's settings are gathered: from the command line, from the environment and
 * from an options file beside the program. Reading never throws a fault at the caller here; it
 * leaves words in the problem field, or a status for the options file, and the tests compare those
 * words exactly. The tests of the BBS directory use a fake process, so the environment of the
 * machine that runs them has no say. Where Windows and POSIX hosts differ, the expected value is
 * chosen at run time.
 */
#include "adapters/adapter_options.h"

#include <gtest/gtest.h>

#include "platform/dos_names.h"
#include "support/fake_process.h"

namespace korvan {
namespace {

using testing::FakeProcess;

// The first argument that is no option ends the options, so a --bbs after Q1ABC-0 is an operand
// like the rest. A bare -- ends them too and is dropped, while a single - is itself an operand and
// is kept.
TEST(AdapterOptionsTest, OptionsComeBeforeTheOperandsOnly) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::map<Text, Text> values;
    std::vector<std::string_view> operands;
  } cases[] = {
      {{"--bbs", "/b", "FILE"}, {{"bbs", "/b"}}, {"FILE"}},
      {{"--bbs=/b", "--mail-in=/m", "FILE"},
       {{"bbs", "/b"}, {"mail-in", "/m"}},
       {"FILE"}},
      {{"Q1ABC-0", "0", "3616", "1", "--bbs", "/b"},
       {},
       {"Q1ABC-0", "0", "3616", "1", "--bbs", "/b"}},
      {{"--", "--bbs"}, {}, {"--bbs"}},
      {{"-", "x"}, {}, {"-", "x"}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    AdapterOptions options =
        readAdapterOptions(c.arguments, {"bbs", "mail-in"});
    EXPECT_EQ(options.problem, "");
    EXPECT_EQ(options.values, c.values);
    EXPECT_EQ(options.operands, c.operands);
  }
}

// The second argument lists the options that take a value, the third the flags that take none. A
// flag given a value is reported as unknown, by its name without the =value part. --help and
// --version are known even when both lists are empty.
TEST(AdapterOptionsTest, UsageFaultsAreNamed) {
  EXPECT_EQ(readAdapterOptions({"--bss", "/b"}, {"bbs"}).problem,
            "unknown option --bss");
  EXPECT_EQ(readAdapterOptions({"--bbs"}, {"bbs"}).problem,
            "--bbs needs a value");
  EXPECT_EQ(readAdapterOptions({"--help=x"}, {"bbs"}).problem,
            "unknown option --help");
  EXPECT_EQ(readAdapterOptions({"--no-call=yes"}, {}, {"no-call"}).problem,
            "unknown option --no-call");
  AdapterOptions help = readAdapterOptions({"--help", "--version"}, {});
  EXPECT_TRUE(help.help);
  EXPECT_TRUE(help.version);
  AdapterOptions flag =
      readAdapterOptions({"--no-call", "--bbs", "/b"}, {"bbs"}, {"no-call"});
  EXPECT_EQ(flag.problem, "");
  EXPECT_EQ(flag.flags, std::set<Text>{"no-call"});
  EXPECT_EQ(optionValue(flag, "bbs"), "/b");
}

TEST(AdapterOptionsTest,
     TheBbsDirectoryIsTheOptionElseTheEnvironmentElseTheDefault) {
  // The three sources are tried from the strongest to the weakest: the option is given while the
  // variable is set too, then the variable alone, then neither.
  FakeProcess process;
  process.environment["KORVAN_BBS"] = "/from/environment";
  EXPECT_EQ(
      bbsDirectoryOf(readAdapterOptions({"--bbs", "/b"}, {"bbs"}), process),
      "/b");
  EXPECT_EQ(bbsDirectoryOf(readAdapterOptions({}, {"bbs"}), process),
            "/from/environment");
  process.environment.clear();
  EXPECT_EQ(bbsDirectoryOf(readAdapterOptions({}, {"bbs"}), process),
            hostDefaultBbsDirectory());
}

// The Debian package's directory on a POSIX host; Windows has no such place
// and takes none.
TEST(AdapterOptionsTest, TheDefaultBbsDirectoryIsTheHostsOwn) {
  if (hostHasDrives()) {  // Windows
    EXPECT_EQ(hostDefaultBbsDirectory(), "");
    EXPECT_EQ(bbsDirectorySources(), "--bbs DIR, else KORVAN_BBS");
  } else {
    EXPECT_EQ(hostDefaultBbsDirectory(), "/var/lib/korvan/bbs");
    EXPECT_EQ(bbsDirectorySources(),
              "--bbs DIR, else KORVAN_BBS, else /var/lib/korvan/bbs");
  }
}

// Only a final .exe, in either case, gives way to .opt; the rest of the path keeps its letters as
// they are. A name without it has .opt added.
TEST(AdapterOptionsTest, TheOptionsFileIsBesideTheProgram) {
  EXPECT_EQ(optionsFileBeside("C:\\BPQ\\PG\\korvan-pg.exe"),
            "C:\\BPQ\\PG\\korvan-pg.opt");
  EXPECT_EQ(optionsFileBeside("C:\\BPQ\\PG\\KORVAN.EXE"),
            "C:\\BPQ\\PG\\KORVAN.opt");
  EXPECT_EQ(optionsFileBeside("/usr/bin/korvan-pg"), "/usr/bin/korvan-pg.opt");
}

// A line is split at its first blank only, so a path such as C:\BPQ\My BBS stays one argument. A #
// starts a note only at the start of a line, after blanks at most: /x#1 is kept whole. Empty lines
// give no argument but are counted, which makes the faulty line below number 3, and one faulty
// line refuses the whole file, the good --cr before it included.
TEST(AdapterOptionsTest, TheOptionsFileHoldsOneOptionALine) {
  struct Case {
    const char* text;
    std::vector<Text> arguments;
    const char* problem;
  } cases[] = {
      {"", {}, ""},
      {"--cr\r\n--bbs C:\\BPQ\\My BBS\r\n",
       {"--cr", "--bbs", "C:\\BPQ\\My BBS"},
       ""},
      {"  # a note\n\n  --bbs=/x#1  \n--cr", {"--bbs=/x#1", "--cr"}, ""},
      {"--cr\n\nbbs /x\n",
       {},
       "line 3 is no option (--NAME or --NAME VALUE): bbs /x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StatusOr<std::vector<Text>> reading = readOptionsFile(c.text);
    EXPECT_EQ(reading.isOk() ? "" : reading.status().words(), c.problem);
    // value() is asked for only when the reading worked; a refused file has just its words.
    if (reading.isOk()) {
      EXPECT_EQ(reading.value(), c.arguments);
    }
  }
}

// cmd's set NAME="C:\BBS" keeps the quotes; no Windows name holds one.
TEST(AdapterOptionsTest, APathInDoubleQuotesOnWindows) {
  FakeProcess process;
  process.environment["KORVAN_BBS"] = "\"C:\\BPQ\\KORVAN\"";
  // On a host without drives the quotes may belong to the name, so they stay.
  Text expected = "\"C:\\BPQ\\KORVAN\"";
  if (hostHasDrives()) expected = "C:\\BPQ\\KORVAN";  // Windows
  EXPECT_EQ(bbsDirectoryOf(readAdapterOptions({}, {"bbs"}), process), expected);
  EXPECT_EQ(bbsDirectoryOf(
                readAdapterOptions({"--bbs", "\"C:\\BPQ\\KORVAN\""}, {"bbs"}),
                process),
            expected);
}

}  // namespace
}  // namespace korvan
