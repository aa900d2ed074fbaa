// The listing reply: the table of six cells a line and the summary line
// after it, as writeListing puts them in the reply file.
#include "whitepages/listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_calls.h"
#include "support/listing_layout.h"
#include "support/temp_dir.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::listingCells;
using testing::readFile;
using testing::TempDir;

const std::string kCrLf = "\r\n";

// Runs writeListing against a real file in a temporary directory and compares the file's exact
// bytes, line ends included.
class ListingTest : public ::testing::Test {
 protected:
  // The reply file writeListing leaves for the entries, each of tally 1.
  std::string written(const std::vector<std::string>& addresses,
                      const Text& summary) {
    std::vector<TallyEntry> entries;
    for (const std::string& address : addresses) {
      entries.push_back({addressKey(address), 1});
    }
    writeListing(files_, "U7.OUT", entries, summary);
    return readFile(dir_.file("U7.OUT"));
  }

  // The order of these members matters: files_ refers to fileSystem_, so it is built after it and
  // destroyed before it, and the directory, which is current while dir_ lives, is removed last.
  TempDir dir_;
  testing::HostFileSystem fileSystem_;
  FileTable files_{fileSystem_};
};

// A line end follows the sixth cell and another comes before the summary. Six entries therefore
// leave an empty line between table and summary, while with seven the second line end closes the
// line holding Q1G.
TEST_F(ListingTest, SixEntriesFillOneLineAndSevenStartASecond) {
  std::vector<std::string> addresses, entries;
  for (char c = 'A'; c <= 'G'; ++c) {
    addresses.push_back(std::string("Q1") + c);
    entries.push_back(std::string("Q1") + c + "    1");
  }
  std::vector<std::string> firstSix(entries.begin(), entries.begin() + 6);
  EXPECT_EQ(written({addresses.begin(), addresses.begin() + 6}, "SUMMARY"),
            listingCells(firstSix) + kCrLf + kCrLf + "SUMMARY\r\n");
  // Six cells of 13 characters: seven columns for the address and six for the tally.
  EXPECT_EQ(listingCells(firstSix).size(), 78u);
  EXPECT_EQ(written(addresses, "SUMMARY"), listingCells(firstSix) + kCrLf +
                                               listingCells({entries[6]}) +
                                               kCrLf + "SUMMARY\r\n");
}

TEST_F(ListingTest, NoEntryIsAnEmptyLineBeforeTheSummary) {
  EXPECT_EQ(written({}, "SUMMARY"), kCrLf + "SUMMARY\r\n");
}

// 999999 just fills the six tally columns. From 1000000 on the cell grows past its 13 characters,
// to 14 and then to 15 for 16777215, rather than losing digits.
TEST(ListingCellTest, TallyOfAMillionOrMoreIsNeverCut) {
  struct {
    std::uint64_t tally;
    std::string cell;
  } cases[] = {
      {1, "Q1AAA  1     "},
      {999999, "Q1AAA  999999"},
      {1000000, "Q1AAA  1000000"},
      {16777215, "Q1AAA  16777215"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tally);
    EXPECT_EQ(tableCell({addressKey("Q1AAA"), c.tally}), c.cell);
  }
}

}  // namespace
}  // namespace korvan
