// WP.cfg in the plain form LinBPQ writes, read by hand: what it reads is what
// libconfig reads of the same file, and every file outside the form is
// declined, so that libconfig reads it and words its faults.
#include "importers/bpq_plain_form.h"

#include <gtest/gtest.h>

#include "importers/bpq_reader.h"
#include "importers/recording_sink.h"

namespace korvan {
namespace {

using testing::RecordingSink;

const std::string kControl =
    "R0 : \n{\n  c = \"\";\n  T = 0;\n  ls = 0L;\n};\n";

std::string group(int n, const std::string& body) {
  return "R" + std::to_string(n) + " : \n{\n" + body + "};\n";
}

const std::string kUser =
    "  c = \"Q1ABC\";\n  n = \"John\";\n  T = 85;\n  ch = 1;\n"
    "  h = \"Q2BBS.#23.GBR.EU\";\n  z = \"12345\";\n  m = 1766000000L;\n"
    "  ls = 1766000000L;\n";

RecordingSink readPlain(const std::string& text) {
  RecordingSink sink;
  std::optional<std::vector<ImportEntry>> entries = readPlainBpqForm(text);
  if (entries) {
    for (const ImportEntry& e : *entries) sink.entry(e);
  }
  return sink;
}

RecordingSink readWithLibconfig(const std::string& text) {
  RecordingSink sink;
  Status status = readBpqWhitePagesWithLibconfig(text, sink);
  EXPECT_TRUE(status.isOk()) << status.words();
  return sink;
}

TEST(BpqPlainFormTest, ReadsWhatLibconfigReadsOfTheFormLinBpqWrites) {
  const std::string cases[] = {
      kControl + group(1, kUser),
      kControl,
      // Guessed and BBS types, a time as an int, none (0), and no T at all.
      kControl + group(1, "  c = \"Q3X\";\n  T = 71;\n  ls = 1700000000;\n") +
          group(2,
                "  c = \"Q4BBS\";\n  h = \"Q4BBS\";\n  T = 73;\n"
                "  ls = 0L;\n") +
          group(3, "  c = \"q5y-1\";\n  h = \"\";\n  ls = 2147483647;\n"),
      // Carriage returns and tabs, "=" and ":", no blanks at all.
      "R0:{};\r\nR1 =\t{\r\n\tc : \"Q1ABC\";\r\n\tls = 5L;\r\n};\r\n",
      "R0:{};R1:{c=\"Q1ABC\";h=\"Q2BBS\";T=73;};",
      // Bytes above 7Fh in a text, an empty group, a setting the entry does
      // not take of either type.
      kControl + group(1, "  c = \"Q1\xC3\xA9\";\n  q = \"Anytown \";\n") +
          group(2, "") + group(3, "  c = \"Q2\";\n  s = 0;\n"),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(readPlainBpqForm(text).has_value());
    RecordingSink byHand = readPlain(text),
                  byLibconfig = readWithLibconfig(text);
    EXPECT_EQ(byHand.entries, byLibconfig.entries);
    EXPECT_TRUE(byLibconfig.problems.empty());
  }
  EXPECT_EQ(readPlain(kControl + group(1, kUser)).entries.size(), 1u);
}

TEST(BpqPlainFormTest, DeclinesEveryFileOutsideTheForm) {
  const std::string cases[] = {
      "",
      "   \n",
      group(1, kUser),                                   // no R0
      kControl + group(2, kUser),                        // a gap
      group(1, kUser) + kControl,                        // out of order
      kControl + group(1, kUser) + group(1, kUser),      // given twice
      "WP : {\n" + kControl + group(1, kUser) + "};\n",  // inside WP
      "# written by LinBPQ\n" + kControl,                // comments
      kControl + "// a note\n",
      kControl + "/* a note */\n",
      kControl + group(1, "  c = \"Q1\\\"A\";\n"),   // an escape
      kControl + group(1, "  c = \"Q1\nA\";\n"),     // a line break
      kControl + group(1, "  c = \"Q1\" \"A\";\n"),  // joined texts
      kControl + group(1, "  c = \"Q1A;\n"),         // unclosed
      kControl + group(1, "  c = 5;\n"),             // wrong types
      kControl + group(1, "  h = 5L;\n"),
      kControl + group(1, "  T = \"U\";\n"),
      kControl + group(1, "  ls = \"now\";\n"),
      kControl + group(1, "  ls = 1.5;\n"),  // other numbers
      kControl + group(1, "  ls = 0x10;\n"),
      kControl + group(1, "  ls = 017;\n"),
      kControl + group(1, "  ls = -1;\n"),
      kControl + group(1, "  ls = 2147483648;\n"),  // wraps as an int
      kControl + group(1, "  ls = 12345678901;\n"),
      kControl + group(1, "  ls = 1LL;\n"),
      kControl + group(1, "  ls = 1234567890123456789L;\n"),
      kControl + group(1, "  s = true;\n"),  // other values
      kControl + group(1, "  s = [1, 2];\n"),
      kControl + group(1, "  s = {};\n"),
      kControl + group(1, "  c = \"A\";\n  C = \"B\";\n"),  // names twice
      kControl + group(1, "  c = \"A\";\n  c = \"B\";\n"),
      kControl + group(1, "  c-x = 1;\n"),  // other names
      kControl + group(1, "  *c = 1;\n"),
      kControl + group(1, "  c = \"A\"\n"),  // no ";"
      kControl + "R1 : { c = \"A\"; }\n",
      kControl + "R1 = 5;\n",  // no group
      kControl + "R01 : {};\n",
      kControl + "S1 : {};\n",
      kControl + "@include \"more.cfg\"\n",
      kControl + "R1 : {};\n}",  // left over
      kControl + "R1 : {",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(readPlainBpqForm(text).has_value());
  }
}

TEST(BpqPlainFormTest, ADeclinedFileIsReadWithLibconfigAndKeepsItsWords) {
  // A group c of the wrong type is left out where libconfig says so, the
  // others read: the same as reading with libconfig alone.
  const std::string text = kControl + group(1, "  c = 5;\n") + group(2, kUser);
  RecordingSink sink;
  Status status = readBpqWhitePages(text, sink);
  EXPECT_TRUE(status.isOk()) << status.words();
  RecordingSink alone = readWithLibconfig(text);
  EXPECT_EQ(sink.entries, alone.entries);
  EXPECT_EQ(sink.problems, alone.problems);
  EXPECT_EQ(sink.problems,
            std::vector<std::string>{"line 7 (R1): c is not a text in quotes"});
  EXPECT_EQ(sink.entries.size(), 1u);
}

}  // namespace
}  // namespace korvan
