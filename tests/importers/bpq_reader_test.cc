// BPQ's WP.cfg read with libconfig: the control record R0, the stop at the
// first missing group, the types, groups at the top or inside WP, and files
// that are no WP.cfg.
#include "importers/bpq_reader.h"

#include <gtest/gtest.h>

#include "importers/recording_sink.h"

namespace korvan {
namespace {

using testing::RecordedEntry;
using testing::RecordingSink;

RecordingSink read(const std::string& text) {
  RecordingSink sink;
  readBpqWhitePages(text, sink);
  return sink;
}

std::string refusal(const std::string& text) {
  try {
    read(text);
  } catch (const ImportError& e) {
    return e.what();
  }
  return "(read without an error)";
}

// As LinBPQ writes it: every setting of each group, R0 empty.
const std::string kWpCfg =
    "WP :\n"
    "{\n"
    "  R0 :\n  {\n    c = \"\";\n    n = \"\";\n    T = 0;\n    ls = 0L;\n"
    "  };\n"
    "  R1 :\n  {\n    c = \"Q1ABC\";\n    n = \"John\";\n    T = 85;\n"
    "    ch = 0;\n    s = 2;\n    h = \"Q2BBS.#23.GBR.EU\";\n"
    "    sh = \"\";\n    z = \"12345\";\n    sz = \"\";\n"
    "    q = \"Anytown\";\n    sq = \"\";\n    m = 1766000000L;\n"
    "    ls = 1766000000L;\n  };\n"
    "  R2 :\n  {\n    c = \"Q1GUE\";\n    T = 71;\n    h = \"Q3BBS\";\n"
    "    ls = 1765000000;\n  };\n"
    "  R3 :\n  {\n    c = \"Q2BBS\";\n    T = 73;\n    h = \"Q2HUB.#23\";\n"
    "  };\n"
    "  R5 :\n  {\n    c = \"Q1LOST\";\n    h = \"Q2BBS\";\n  };\n"
    "};\n";

TEST(BpqReaderTest, GroupsAfterTheControlRecordUpToTheFirstMissingOne) {
  RecordingSink sink = read(kWpCfg);
  EXPECT_TRUE(sink.problems.empty());
  EXPECT_EQ(sink.entries,
            (std::vector<RecordedEntry>{
                {"Q1ABC", "Q2BBS.#23.GBR.EU", EntryKind::kUser, 1766000000},
                {"Q1GUE", "Q3BBS", EntryKind::kGuessed, 1765000000},
                {"Q2BBS", "Q2HUB.#23", EntryKind::kBbs, std::nullopt}}))
      << "R0 holds no entry, and R5 comes after the missing R4";
}

TEST(BpqReaderTest, GroupsAtTheTopLevelAreReadToo) {
  RecordingSink sink = read(
      "R0 : { };\n"
      "R1 : { c = \"Q1ABC\"; h = \"Q2BBS\"; T = 85; ls = 1766000000L; };\n");
  EXPECT_EQ(sink.entries,
            (std::vector<RecordedEntry>{
                {"Q1ABC", "Q2BBS", EntryKind::kUser, 1766000000}}));
}

TEST(BpqReaderTest, GroupWithAWrongSettingIsReportedWithItsLine) {
  RecordingSink sink = read(
      "R0 : { };\n"
      "R1 : { c = 5; };\n"
      "R2 : { c = \"Q1ABC\"; h = \"Q2BBS\"; ls = \"yesterday\"; };\n"
      "R3 : 7;\n"
      "R4 : { c = \"Q1DEF\"; h = \"Q2BBS\"; };\n");
  EXPECT_EQ(sink.problems,
            (std::vector<std::string>{"line 2 (R1): c is not a text in quotes",
                                      "line 3 (R2): ls is not a whole number",
                                      "line 4 (R3): it is not a group"}));
  ASSERT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(sink.entries[0].call, "Q1DEF");
}

TEST(BpqReaderTest, FilesThatAreNoWpCfgAreRefused) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"a libconfig syntax error", "R0 : { };\nR1 : { c = \"Q1ABC\" ;\n",
       "line 3: syntax error (not libconfig syntax)"},
      {"an unclosed text", "R0 : { };\nR1 : { c = \"Q1ABC; };\n",
       "line 3: syntax error"},
      {"no control record", "R1 : { c = \"Q1ABC\"; };\n",
       "it has no group R0: this is not BPQ's WP.cfg"},
      {"another libconfig file", "main : { port = 8010; };\n",
       "it has no group R0"},
      {"binary bytes", std::string("R0 : { };\0\x01\x02", 13),
       "it holds 00h bytes: this is not a text file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = refusal(c.text);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace korvan
