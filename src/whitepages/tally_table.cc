#include "whitepages/tally_table.h"

#include <algorithm>

#include "common/text.h"

namespace korvan {

AddressKey addressKey(std::string_view address) {
  AddressKey key = 0;
  for (std::size_t i = 0; i < kAddressKeyWidth; ++i) {
    char c = i < address.size() ? address[i] : kBlank;
    key = (key << 8) | static_cast<std::uint8_t>(c);
  }
  return key;
}

AddressKey blankAddressKey() { return addressKey({}); }

std::array<char, kAddressKeyWidth> addressKeyBytes(AddressKey key) {
  std::array<char, kAddressKeyWidth> bytes;
  for (std::size_t i = kAddressKeyWidth; i-- > 0; key >>= 8) {
    bytes[i] = static_cast<char>(key & 0xff);
  }
  return bytes;
}

TallyTable::TallyTable() {
  entries_.reserve(kPlaces);
  slots_.fill(kEmptySlot);
}

// Linear probing; the table is never more than 40 % full, so probes are short.
std::size_t TallyTable::slotOf(AddressKey key) const {
  std::size_t slot = static_cast<std::size_t>(
      (key * 0x9e3779b97f4a7c15ull) >> 54);  // the top 10 bits
  while (slots_[slot] != kEmptySlot &&
         entries_[slots_[slot] - 1].key != key) {
    slot = (slot + 1) & (kSlots - 1);
  }
  return slot;
}

void TallyTable::count(AddressKey key) {
  std::size_t slot = slotOf(key);
  if (slots_[slot] != kEmptySlot) {
    ++entries_[slots_[slot] - 1].tally;
    return;
  }
  if (entries_.size() == kPlaces) return;
  entries_.push_back({key, 1});
  slots_[slot] = static_cast<std::uint16_t>(entries_.size());
}

std::vector<TallyEntry> TallyTable::sortedEntries() const {
  std::vector<TallyEntry> sorted = entries_;
  std::sort(sorted.begin(), sorted.end(),
            [](const TallyEntry& a, const TallyEntry& b) {
              return a.key < b.key;
            });
  return sorted;
}

}  // namespace korvan
