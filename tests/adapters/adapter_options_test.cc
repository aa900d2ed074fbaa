/*
 * Checks how readAdapterOptions sorts arguments into values, flags, operands and a problem text,
 * and where bbsDirectoryOf takes the directory from. A table of well-formed argument lists covers
 * the sorting, and single calls cover the messages and flags.
 */
#include "adapters/adapter_options.h"

#include <gtest/gtest.h>

#include "support/fake_process.h"

namespace korvan {
namespace {

using testing::FakeProcess;

TEST(AdapterOptionsTest, OptionsComeBeforeTheOperandsOnly) {
  // The first operand ends the options: in the row that starts with Q1ABC-0, "--bbs" and "/b" stay
  // operands. "--" ends them too and is dropped, while a lone "-" is kept as an operand.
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
    // Names the failing row, since all rows share the same expectations.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    AdapterOptions options =
        readAdapterOptions(c.arguments, {"bbs", "mail-in"});
    EXPECT_EQ(options.problem, "");
    EXPECT_EQ(options.values, c.values);
    EXPECT_EQ(options.operands, c.operands);
  }
}

TEST(AdapterOptionsTest, UsageFaultsAreNamed) {
  EXPECT_EQ(readAdapterOptions({"--bss", "/b"}, {"bbs"}).problem,
            "unknown option --bss");
  EXPECT_EQ(readAdapterOptions({"--bbs"}, {"bbs"}).problem,
            "--bbs needs a value");
  // An option that takes no value is unknown when given one, and the message leaves out "=x".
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
  FakeProcess process;
  process.environment["KORVAN_BBS"] = "/from/environment";
  EXPECT_EQ(
      bbsDirectoryOf(readAdapterOptions({"--bbs", "/b"}, {"bbs"}), process),
      "/b");
  EXPECT_EQ(bbsDirectoryOf(readAdapterOptions({}, {"bbs"}), process),
            "/from/environment");
  // The process is shared by the three checks, so the variable must go before the default can
  // show.
  process.environment.clear();
  EXPECT_EQ(bbsDirectoryOf(readAdapterOptions({}, {"bbs"}), process),
            "/var/lib/korvan/bbs");
}

}  // namespace
}  // namespace korvan
