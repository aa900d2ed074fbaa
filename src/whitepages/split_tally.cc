#include "whitepages/split_tally.h"

#include <algorithm>

namespace korvan {

std::size_t scanPieces(std::uint64_t positions) {
  std::uint64_t longEnough = positions / kLeastPiecePositions;
  if (longEnough < 2) return 1;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>({longEnough, kMostPieces, coresAvailable()}));
}

PieceTally::PieceTally() {
  slots_.fill({kNoKey, 0});
  // The blank key is never an entry, as in TallyTable: it holds a slot but
  // no place.
  slotFor(kBlankAddressKey) = {kBlankAddressKey, 0};
}

void PieceTally::hold(AddressKey key) {
  Slot& slot = slotFor(key);
  if (slot.key != key) slot = {key, 0};
}

bool PieceTally::holds(AddressKey key) const {
  return slots_[indexFor(key)].key == key;
}

std::uint64_t PieceTally::tallyOf(AddressKey key) const {
  const Slot& slot = slots_[indexFor(key)];
  return slot.key == key ? slot.tally : 0;
}

std::vector<AddressKey> takenKeys(
    const std::vector<std::unique_ptr<PieceTally>>& parts) {
  PieceTally seen;  // holds the keys taken so far
  std::vector<AddressKey> taken;
  for (const std::unique_ptr<PieceTally>& part : parts) {
    for (AddressKey key : part->firstSeen()) {
      if (taken.size() == TallyTable::kPlaces) return taken;
      if (seen.holds(key)) continue;
      seen.hold(key);
      taken.push_back(key);
    }
  }
  return taken;
}

std::vector<TallyEntry> mergedEntries(
    const std::vector<AddressKey>& taken,
    const std::vector<std::unique_ptr<PieceTally>>& parts,
    const std::vector<std::unique_ptr<PieceTally>>& recounts) {
  std::vector<TallyEntry> entries;
  entries.reserve(taken.size());
  for (AddressKey key : taken) {
    std::uint64_t tally = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      tally += parts[i]->tallyOf(key);
      if (recounts[i]) tally += recounts[i]->tallyOf(key);
    }
    entries.push_back({key, tally});
  }
  std::sort(
      entries.begin(), entries.end(),
      [](const TallyEntry& a, const TallyEntry& b) { return a.key < b.key; });
  return entries;
}

}  // namespace korvan
