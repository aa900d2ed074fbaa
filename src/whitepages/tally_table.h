// The tally of one search: up to 400 distinct 7-byte address keys, each with
// the number of selected records that carry it. A key that finds the table
// full is not added; the keys already in it keep counting.
#ifndef KORVAN_WHITEPAGES_TALLY_TABLE_H_
#define KORVAN_WHITEPAGES_TALLY_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvan {

inline constexpr std::size_t kAddressKeyWidth = 7;

// A key packed with its first byte highest, so that comparing packed keys
// compares the key bytes as unsigned values, in order.
using AddressKey = std::uint64_t;

// The address padded with blanks, or cut, to 7 bytes.
AddressKey addressKey(std::string_view address);
AddressKey blankAddressKey();
std::array<char, kAddressKeyWidth> addressKeyBytes(AddressKey key);

struct TallyEntry {
  AddressKey key;
  std::uint64_t tally;
};

class TallyTable {
 public:
  static constexpr std::size_t kPlaces = 400;

  TallyTable();
  void count(AddressKey key);
  std::size_t size() const { return entries_.size(); }
  // The entries in ascending byte order of their keys.
  std::vector<TallyEntry> sortedEntries() const;

 private:
  static constexpr std::size_t kSlots = 1024;  // a power of two above kPlaces
  static constexpr std::uint16_t kEmptySlot = 0;

  std::size_t slotOf(AddressKey key) const;

  std::vector<TallyEntry> entries_;
  // Open addressing over the entries: a slot holds an entry index plus one.
  std::array<std::uint16_t, kSlots> slots_;
};

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_TALLY_TABLE_H_
