// BPQ's WP.cfg read with libconfig: the file as LinBPQ writes it, the
// control record R0, the stop at the first missing group, many groups read
// piece by piece, the types, groups at the top or inside WP, and files that
// are no WP.cfg.
#include "importers/bpq_reader.h"

#include <gtest/gtest.h>

#include "importers/recording_sink.h"

namespace korvan {
namespace {

using testing::RecordedEntry;
using testing::RecordingSink;

// prefix and n, appended: GCC 12 warns of a false overlap for a short
// literal put before a string with +.
std::string numbered(std::string prefix, std::size_t n) {
  prefix += std::to_string(n);
  return prefix;
}

RecordingSink read(const std::string& text) {
  RecordingSink sink;
  Status status = readBpqWhitePages(text, sink);
  EXPECT_TRUE(status.isOk()) << status.words();
  return sink;
}

std::string refusal(const std::string& text) {
  RecordingSink sink;
  Status status = readBpqWhitePages(text, sink);
  return status.isOk() ? "(read without an error)" : status.words();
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
                {"Q2BBS", "Q2HUB.#23", EntryKind::kInformation, std::nullopt}}))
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

// A group as LinBPQ writes it: "Rn : " with a trailing blank, every
// setting, the times as int64 with an L.
std::string linbpqGroup(std::size_t n, const std::string& call,
                        const std::string& home, int type = 85,
                        const std::string& name = "Bob") {
  return numbered("R", n) + " : \n{\n  c = \"" + call + "\";\n  n = \"" + name +
         "\";\n  T = " + std::to_string(type) +
         ";\n  ch = 1;\n  s = 1;\n  h = \"" + home + "\";\n  sh = \"" + home +
         "\";\n  z = \"22222\";\n  sz = \"22222\";\n  q = \"Bob Town \";\n"
         "  sq = \"Bob Town\";\n  m = 1798156800L;\n  ls = 1798156800L;\n};\n";
}

const std::string kLinbpqControl =
    "R0 : \n{\n  c = \"\";\n  n = \"\";\n  T = 0;\n  ch = 0;\n  s = 0;\n"
    "  h = \"\";\n  sh = \"\";\n  z = \"\";\n  sz = \"\";\n  q = \"\";\n"
    "  sq = \"\";\n  m = 0L;\n  ls = 0L;\n};\n";

TEST(BpqReaderTest, WpCfgAsLinbpqWritesIt) {
  std::string text = kLinbpqControl +
                     linbpqGroup(1, "Q1AAA", "Q2BBS.#23.GBR.EU") +
                     linbpqGroup(2, "Q1BBB", "Q2BBS.#23.GBR.EU", 71,
                                 "J\\\"o\\\\\\x41\\n\xe9") +
                     linbpqGroup(3, "Q2BBS", "Q2BBS.#23.GBR.EU", 73) +
                     linbpqGroup(4, "Q9HUB", "Q2BBS.#23.GBR.EU", 73);
  RecordingSink sink = read(text);
  EXPECT_TRUE(sink.problems.empty());
  EXPECT_EQ(
      sink.entries,
      (std::vector<RecordedEntry>{
          {"Q1AAA", "Q2BBS.#23.GBR.EU", EntryKind::kUser, 1798156800},
          {"Q1BBB", "Q2BBS.#23.GBR.EU", EntryKind::kGuessed, 1798156800},
          {"Q2BBS", "Q2BBS.#23.GBR.EU", EntryKind::kInformation, 1798156800},
          {"Q9HUB", "Q2BBS.#23.GBR.EU", EntryKind::kInformation, 1798156800}}));
}

TEST(BpqReaderTest, ManyGroupsUpToTheFirstMissingOneWithTheirLines) {
  // More groups than libconfig is given at once, in any order, one
  // missing; a wrong group far down is named by its line in the file.
  std::string text = kLinbpqControl;
  for (std::size_t n = 1000; n >= 1; --n) {
    if (n == 700) continue;
    std::string call = numbered("Q", n);
    text += n == 500 ? "R500 : { c = 5; };\n" : linbpqGroup(n, call, "Q2BBS");
  }
  RecordingSink sink = read(text);
  ASSERT_EQ(sink.entries.size(), 698u);
  EXPECT_EQ(sink.entries.front().call, "Q1");
  EXPECT_EQ(sink.entries.back().call, "Q699");
  // After the 16 lines of R0: R1000 .. R701 (300 groups of 16 lines) and
  // R699 .. R501 (199 more).
  int line = 16 + 499 * 16 + 1;
  EXPECT_EQ(sink.problems,
            (std::vector<std::string>{
                numbered("line ", static_cast<std::size_t>(line)) +
                " (R500): c is not a text in quotes"}));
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
      {"a syntax error far down",
       kLinbpqControl + std::string(200, '\n') + "R1 : { c = ; };\n",
       "line 217: syntax error"},
      {"a name given twice, far apart",
       kLinbpqControl + std::string(100, '\n') +
           [] {
             std::string groups;
             for (int n = 1; n <= 100; ++n) {
               groups += numbered("R", n) + " : { };\n";
             }
             return groups;
           }() +
           "R1 : { };\n",
       "line 217: duplicate setting name"},
      {"an include", "R0 : { };\n@include \"/etc/passwd\"\n",
       "line 2: it holds an @include, which is not followed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = refusal(c.text);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace korvan
