// The tally of one search: up to 400 distinct 7-byte address keys, each with
// the number of selected records that carry it. A key that finds the table
// full is not added; the keys already in it keep counting.
#ifndef KORVAN_WHITEPAGES_TALLY_TABLE_H_
#define KORVAN_WHITEPAGES_TALLY_TABLE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "whitepages/whitepages_format.h"

namespace korvan {

inline constexpr std::size_t kAddressKeyWidth = 7;

// A key packed with its first byte highest, so that comparing packed keys
// compares the key bytes as unsigned values, in order.
using AddressKey = std::uint64_t;

inline constexpr AddressKey kBlankAddressKey = 0x20202020202020ull;
inline constexpr AddressKey kAddressKeyMask = 0xffffffffffffffull;

// The address padded with blanks, or cut, to 7 bytes.
AddressKey addressKey(std::string_view address);
AddressKey blankAddressKey();
std::array<char, kAddressKeyWidth> addressKeyBytes(AddressKey key);

// The key of a record's address, straight from the record bytes: the same
// as addressKey(recordAddress(record, field)), without a loop over lengths.
inline AddressKey recordAddressKey(RecordBytes record, AddressField field) {
  static_assert(kAtTextOffset + 8 <= kRecordSize);
  std::size_t length = recordByte(record, field.lengthOffset);
  length = std::min(length, std::min(field.width, kAddressKeyWidth));
  // The 8 bytes from the area's start, first byte highest; beyond the
  // address they belong to the area or the next field, and are replaced by
  // blanks below.
  AddressKey bytes = recordBytesHighFirst(record, field.textOffset) >> 8;
  std::size_t blanks = kAddressKeyWidth - length;
  AddressKey kept = (kAddressKeyMask << (8 * blanks)) & kAddressKeyMask;
  return (bytes & kept) | (kBlankAddressKey & ~kept);
}

// recordAddressKey for one field, with the masks for every length byte
// worked out once: the bytes a key keeps, and the blanks that fill the rest.
class AddressKeyReader {
 public:
  explicit AddressKeyReader(AddressField field);
  AddressKey key(RecordBytes record) const {
    std::uint8_t length = recordByte(record, field_.lengthOffset);
    AddressKey bytes = recordBytesHighFirst(record, field_.textOffset) >> 8;
    return (bytes & kept_[length]) | blanks_[length];
  }

 private:
  AddressField field_;
  std::array<AddressKey, 256> kept_;
  std::array<AddressKey, 256> blanks_;
};

// Open addressing with linear probing over 2^kSlotBits slots of .key:
// the index of key's slot, or of the empty one (noKey) where it would go.
template <int kSlotBits, typename Slots>
std::size_t probedSlotIndex(const Slots& slots, AddressKey key,
                            AddressKey noKey) {
  constexpr std::size_t kMask = (std::size_t{1} << kSlotBits) - 1;
  std::size_t index = static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >>
                                               (64 - kSlotBits));
  while (slots[index].key != key && slots[index].key != noKey) {
    index = (index + 1) & kMask;
  }
  return index;
}

struct TallyEntry {
  AddressKey key;
  std::uint64_t tally;
};

class TallyTable {
 public:
  static constexpr std::size_t kPlaces = 400;

  TallyTable();
  // Adds 1 to the key's tally; a key not yet in the table takes a place
  // while one is free. The blank key is never an entry: counting it does
  // nothing that shows, so callers may count it instead of skipping.
  void count(AddressKey key) {
    Slot& slot = slotFor(key);
    if (slot.key == key) {
      ++slot.tally;
    } else if (size_ < kPlaces) {
      slot = {key, 1};
      ++size_;
    }
  }
  std::size_t size() const { return size_; }
  // The entries in ascending byte order of their keys.
  std::vector<TallyEntry> sortedEntries() const;

 private:
  // Open addressing with linear probing: at most 401 of 8192 slots are in
  // use (the blank key holds one), so that a key is nearly always found in
  // its own slot; a key found further on costs a mispredicted branch, and
  // with random keys that would be a good share of the search's time.
  static constexpr std::size_t kSlots = 8192;
  static constexpr int kSlotBits = 13;
  static_assert(std::size_t{1} << kSlotBits == kSlots);
  // No 7-byte key has its top byte set.
  static constexpr AddressKey kNoKey = ~AddressKey{0};

  struct Slot {
    AddressKey key;
    std::uint64_t tally;
  };

  // The key's slot, or the empty slot where it would go.
  Slot& slotFor(AddressKey key) {
    return slots_[probedSlotIndex<kSlotBits>(slots_, key, kNoKey)];
  }

  std::array<Slot, kSlots> slots_;
  std::size_t size_ = 0;
};

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_TALLY_TABLE_H_
