// The one table of import sources: what korvan-wp's option and korvan
// --check's messages are made from.
#include "importers/import_sources.h"

#include <gtest/gtest.h>

#include <set>

namespace korvan {
namespace {

// The second separator stands only between the last two names, which lets one function serve both
// a sentence and an option's list.
TEST(ImportSourcesTest, TheNamesJoinInTheOrderOfTheHelp) {
  EXPECT_EQ(importSourceNames(", ", " or "), "fbb, bpq, bulletin or jnos");
  EXPECT_EQ(importSourceNames("|", "|"), "fbb|bpq|bulletin|jnos");
}

TEST(ImportSourcesTest, EveryEntryIsFoundByItsNameAndItsSourceAlone) {
  std::set<ImportSource> sources;
  std::set<std::string_view> names;
  for (const ImportSourceEntry& entry : importSources()) {
    SCOPED_TRACE(entry.name);
    // insert() gives false for a value already present, so two entries sharing a source or a name
    // fail here.
    EXPECT_TRUE(sources.insert(entry.source).second);
    EXPECT_TRUE(names.insert(entry.name).second);
    EXPECT_EQ(importSourceNamed(entry.name), entry.source);
    EXPECT_EQ(importSource(entry.source).name, entry.name);
    EXPECT_FALSE(entry.description.empty());
    EXPECT_FALSE(entry.help.empty());
  }
  // Names match in their exact case, and an empty one finds nothing.
  EXPECT_EQ(importSourceNamed("FBB"), std::nullopt);
  EXPECT_EQ(importSourceNamed(""), std::nullopt);
}

}  // namespace
}  // namespace korvan
