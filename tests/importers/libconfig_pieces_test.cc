// Cutting libconfig text into pieces of whole top-level settings: strings
// and comments holding the characters that end a setting do not cut it,
// every piece begins on the line it names, and together they are the text.
#include "importers/libconfig_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvan {
namespace {

// prefix and n, appended: GCC 12 warns of a false overlap for a short
// literal put before a string with +.
std::string numbered(std::string prefix, std::size_t n) {
  prefix += std::to_string(n);
  return prefix;
}

std::vector<LibconfigPiece> piecesOf(std::string_view text) {
  std::vector<LibconfigPiece> pieces;
  Status status = forEachLibconfigPiece(text, [&](const LibconfigPiece& piece) {
    pieces.push_back(piece);
    return Status::ok();
  });
  EXPECT_TRUE(status.isOk()) << status.words();
  return pieces;
}

// n settings "Rk : { ... };" of two lines each, with the given tail inside.
std::string groups(std::size_t n, const std::string& inside) {
  std::string text;
  for (std::size_t k = 0; k < n; ++k) {
    text += numbered("R", k) + " : \n{ " + inside + " };\n";
  }
  return text;
}

TEST(LibconfigPiecesTest, PiecesHoldWholeSettingsAndTheirFirstLine) {
  std::string text = groups(kSettingsPerPiece * 2 + 3, "c = \"Q1ABC\";");
  std::vector<LibconfigPiece> pieces = piecesOf(text);
  ASSERT_EQ(pieces.size(), 3u);
  std::string joined;
  for (const LibconfigPiece& piece : pieces) joined += piece.text;
  EXPECT_EQ(joined, text);
  // The second piece begins with the line end after the last setting of
  // the first, on that setting's last line.
  EXPECT_EQ(pieces[1].firstLine, static_cast<int>(2 * kSettingsPerPiece));
  EXPECT_EQ(pieces[1].text.find(numbered("\nR", kSettingsPerPiece) + " : \n{"),
            0u);
}

TEST(LibconfigPiecesTest, StringsAndCommentsDoNotEndASetting) {
  struct Case {
    const char* name;
    std::string inside;
  } cases[] = {
      {"; } and { in a string", "c = \"a;b}c{\";"},
      {"an escaped quote", "c = \"a\\\";}\";"},
      {"a # comment", "# } ;\n c = 1;"},
      {"a // comment", "// } ;\n c = 1;"},
      {"a /* */ comment", "/* };\n } */ c = 1;"},
      {"an array and a list", "a = [1, 2]; l = (1, \"x\", {b = 1;});"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = groups(kSettingsPerPiece + 1, c.inside);
    std::vector<LibconfigPiece> pieces = piecesOf(text);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].text.find(numbered("\nR", kSettingsPerPiece) + " : "),
              0u);
  }
}

TEST(LibconfigPiecesTest, SettingsWithoutTerminatorsAndAtTheEnd) {
  std::string text;
  for (std::size_t k = 0; k <= kSettingsPerPiece; ++k) {
    text += numbered("R", k) + " : { c = 1; }\n";
  }
  std::vector<LibconfigPiece> pieces = piecesOf(text);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].firstLine, static_cast<int>(kSettingsPerPiece + 1));
  EXPECT_EQ(pieces[1].text.find(numbered("R", kSettingsPerPiece)), 0u);
  EXPECT_TRUE(piecesOf("").empty());
}

TEST(LibconfigPiecesTest, IncludeIsRefused) {
  int visits = 0;
  Status status = forEachLibconfigPiece("R0 : { };\n@include \"/etc/passwd\"\n",
                                        [&](const LibconfigPiece&) {
                                          ++visits;
                                          return Status::ok();
                                        });
  EXPECT_EQ(status.words(),
            "line 2: it holds an @include, which is not followed");
  EXPECT_EQ(visits, 0);
}

// The first trouble a visit gives stops the cutting and comes back.
TEST(LibconfigPiecesTest, TroubleOfAVisitStopsTheCutting) {
  std::string text = groups(kSettingsPerPiece * 3, "c = 1;");
  int visits = 0;
  Status status = forEachLibconfigPiece(text, [&](const LibconfigPiece&) {
    return ++visits == 2 ? Status::trouble("the second") : Status::ok();
  });
  EXPECT_EQ(status.words(), "the second");
  EXPECT_EQ(visits, 2);
}

}  // namespace
}  // namespace korvan
