/*
 * Builds file contents in memory and checks two judgements on them. recogniseForeignForm tells
 * from the bytes whether a file is in another host's form, and which import fits it.
 * RecordOddities takes single records through add() and keeps running counts of lengths and types
 * that do not fit.
 */
#include "check/white_pages_form.h"

#include <gtest/gtest.h>

#include <string>

namespace korvan {
namespace {

// n FBB records of the size: a call sign and a name, each ended by a NUL.
std::string fbbRecords(std::size_t size, int n, std::string call = "Q1ABC") {
  std::string file;
  for (int i = 0; i < n; ++i) {
    // Starting from NULs gives both fields their ends without writing them.
    std::string record(size, '\0');
    // An empty call sign leaves the first byte NUL, which makes a free record, although the name
    // is still written.
    record.replace(0, call.size(), call);
    record.replace(7, 4, "Alma");
    file += record;
  }
  return file;
}

TEST(WhitePagesFormTest, HostsFilesAreToldFromTheirBytes) {
  std::string fbbWithoutNulInName = fbbRecords(202, 2);
  // Overwrites the second record's 13 name bytes, NULs included; one such record is enough to
  // refuse the whole file.
  fbbWithoutNulInName.replace(202 + 7, 13, std::string(13, 'A'));
  struct Case {
    const char* name;
    std::string bytes;
    // An empty string differs from nullptr: the text is recognised as foreign, but no import is
    // named for it.
    const char* importFrom;  // nullptr: no host's file
  } cases[] = {
      {"FBB, 202-byte records", fbbRecords(202, 3), "fbb"},
      {"FBB, 194-byte records", fbbRecords(194, 3), "fbb"},
      {"an SSID in FBB's call sign", fbbRecords(202, 1, "Q1AB-5"), "fbb"},
      {"a record's name without its NUL", fbbWithoutNulInName, nullptr},
      {"a call sign of 7 letters fills the field",
       fbbRecords(202, 1, "Q1ABCDE"), nullptr},
      {"FBB's size, one byte short", fbbRecords(202, 2).substr(1), nullptr},
      {"a free FBB record after a named one",
       fbbRecords(202, 1) + fbbRecords(202, 1, ""), "fbb"},
      {"free FBB records only", fbbRecords(202, 2, ""), nullptr},
      {"libconfig", "WP :\n{\n R1 : { c = \"Q1ABC\"; };\n};\n", "bpq"},
      {"On lines", "On 231224 Q1AAA/U @ Q2BBS zip ? Alice ?\n", "bulletin"},
      {"JNOS", "q1abc@q2bbs 1703412000\n", "jnos"},
      {"other text", "hello\r\n", ""},
      {"text with a NUL is no text", std::string("On 231224\0", 10), nullptr},
      {"empty", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ForeignForm> form =
        recogniseForeignForm(c.bytes, c.bytes.size());
    // Must hold before importFrom is compared: with a nullptr expected, form is empty and the
    // comparison is skipped.
    ASSERT_EQ(form.has_value(), c.importFrom != nullptr);
    if (form) {
      EXPECT_EQ(form->importFrom, c.importFrom);
    }
  }
}

// The TO length may be up to 6 and the AT length up to 10; one more counts as beyond its area.
TEST(WhitePagesFormTest, OdditiesCountLengthsBeyondTheirAreasAndOddTypes) {
  struct Case {
    const char* name;
    unsigned char type, toLength, atLength;
    int lengths, types;
  } cases[] = {
      {"as a host writes it", 'U', 6, 10, 0, 0},
      {"a digit type, empty addresses", '1', 0, 0, 0, 0},
      {"TO length 7", 'U', 7, 0, 1, 0},
      {"AT length 11", 'U', 0, 11, 1, 0},
      {"NUL type", 0, 0, 0, 0, 1},
      {"blank type, both lengths", ' ', 255, 200, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuffer record{};
    record[kTypeOffset] = static_cast<char>(c.type);
    // Lengths such as 255 turn negative where char is signed, yet they must still count as too
    // long.
    record[kToLengthOffset] = static_cast<char>(c.toLength);
    record[kAtLengthOffset] = static_cast<char>(c.atLength);
    RecordOddities oddities;
    oddities.add(record);
    EXPECT_EQ(oddities.records(), 1u);
    EXPECT_EQ(oddities.lengthsBeyondArea(), static_cast<unsigned>(c.lengths));
    EXPECT_EQ(oddities.oddTypes(), static_cast<unsigned>(c.types));
    // Counts records, not oddities: the last case has two lengths and one type wrong and is still
    // one odd record.
    EXPECT_EQ(oddities.oddRecords(), c.lengths + c.types > 0 ? 1u : 0u);
    EXPECT_EQ(oddities.described().empty(), c.lengths + c.types == 0);
  }
}

}  // namespace
}  // namespace korvan
