/*
 * Packs addresses into 7-byte keys and gathers their tallies. The reader's constructor builds one
 * mask pair per length byte, so a key needs no loop or branch per record. The table hashes keys
 * into slots, and sorting happens once, on a copy, after counting.
 */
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

AddressKey blankAddressKey() { return kBlankAddressKey; }

std::array<char, kAddressKeyWidth> addressKeyBytes(AddressKey key) {
  std::array<char, kAddressKeyWidth> bytes;
  for (std::size_t i = kAddressKeyWidth; i-- > 0; key >>= 8) {
    bytes[i] = static_cast<char>(key & 0xff);
  }
  return bytes;
}

AddressKeyReader::AddressKeyReader(AddressField field) : field_(field) {
  for (std::size_t length = 0; length < kept_.size(); ++length) {
    // A length byte above the field's width counts as the width: for TO, 6 and 200 both keep
    // ffffffffffff00h and add one blank.
    std::size_t taken =
        std::min(length, std::min(field.width, kAddressKeyWidth));
    std::size_t blanks = kAddressKeyWidth - taken;
    kept_[length] = (kAddressKeyMask << (8 * blanks)) & kAddressKeyMask;
    blanks_[length] = kBlankAddressKey & ~kept_[length];
  }
}

TallyTable::TallyTable() {
  slots_.fill({kNoKey, 0});
  // Claimed without raising size_, so blank keys use up none of the 400 places.
  slotFor(kBlankAddressKey) = {kBlankAddressKey, 0};
}

std::vector<TallyEntry> TallyTable::sortedEntries() const {
  std::vector<TallyEntry> sorted;
  sorted.reserve(size_);
  for (const Slot& slot : slots_) {
    if (slot.key != kNoKey && slot.key != kBlankAddressKey) {
      sorted.push_back({slot.key, slot.tally});
    }
  }
  std::sort(
      sorted.begin(), sorted.end(),
      [](const TallyEntry& a, const TallyEntry& b) { return a.key < b.key; });
  return sorted;
}

}  // namespace korvan
