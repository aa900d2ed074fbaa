// The layout of a listing's table as the tests state it, apart from the
// listing's own constants: cells of 13 bytes, each the address key (the
// address's first 7 bytes, blanks after) and the tally's digits, blanks
// after them; six cells a line, each line ended by CR LF, and a last full
// line followed by an empty one. The one place the tests write it down.
#ifndef KORVAN_TESTS_SUPPORT_LISTING_LAYOUT_H_
#define KORVAN_TESTS_SUPPORT_LISTING_LAYOUT_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace korvan::testing {

inline constexpr std::size_t kListingKeyWidth = 7;
inline constexpr std::size_t kListingCellWidth = 13;
inline constexpr std::size_t kListingCellsPerLine = 6;
inline constexpr const char* kListingLineEnd = "\r\n";

// The key of an address as a cell shows it.
inline std::string listingKey(const std::string& address) {
  return (address + std::string(kListingKeyWidth, ' '))
      .substr(0, kListingKeyWidth);
}

// One cell: the entry ("KEY    TALLY") padded with blanks to the cell's
// width; a longer entry (a tally of seven digits or more) is not cut.
inline std::string listingCell(const std::string& entry) {
  return entry + std::string(kListingCellWidth -
                                 std::min(kListingCellWidth, entry.size()),
                             ' ');
}

// The entries' cells one after the other, as one line shows them.
inline std::string listingCells(const std::vector<std::string>& entries) {
  std::string line;
  for (const std::string& entry : entries) line += listingCell(entry);
  return line;
}

// The whole table of the entries, in their order.
inline std::string listingTable(const std::vector<std::string>& entries) {
  std::string table;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    table += listingCell(entries[i]);
    if (i % kListingCellsPerLine == kListingCellsPerLine - 1) {
      table += kListingLineEnd;
    }
  }
  return table + kListingLineEnd;
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_LISTING_LAYOUT_H_
