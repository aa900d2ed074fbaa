// The tally of a long listing in pieces at once: the visiting order cut
// into consecutive parts, each part tallied in a thread of its own, and the
// parts merged into the very table one walk in order makes. That table
// holds the first 400 distinct keys in the visiting order (a later key
// finds it full) and every visit of each; so a part keeps its keys in the
// order it first saw them, and the merge takes the first part's, then the
// next part's that are new, and so on up to 400. A part's first 400
// distinct keys are enough for that, since at most as many of them as were
// taken already can be old. A part counts up to kPieceKeys keys; one that
// met more lost the visits of a key it had no room for, and is walked once
// more for just the taken keys it lacks (whose every visit came after its
// table filled). Memory stays a block and a table a part.
#ifndef KORVAN_WHITEPAGES_SPLIT_TALLY_H_
#define KORVAN_WHITEPAGES_SPLIT_TALLY_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_table.h"
#include "platform/parallel_pieces.h"
#include "whitepages/record_visits.h"
#include "whitepages/search.h"
#include "whitepages/tally_table.h"

namespace korvan {

// How many parts a walk of this many positions is cut into: one per core
// the run may use, at most kMostPieces, and none shorter than
// kLeastPiecePositions (a shorter file gains less than threads cost).
inline constexpr std::size_t kMostPieces = 8;
inline constexpr std::uint64_t kLeastPiecePositions = 65536;
std::size_t scanPieces(std::uint64_t positions);

// One walk in order into one TallyTable.
template <typename KeyOf>
TallyTable singleTally(FileTable& files, const VisitingOrder& order,
                       const KeyOf& keyOf) {
  TallyTable table;
  visitKeys(
      files, order, keyOf, [&](AddressKey key) { table.count(key); },
      recordAccessFor(order.positionsLeft()));
  return table;
}

// The tally of one part: up to kPieceKeys keys with their visits, and the
// first TallyTable::kPlaces of them in the order they were first seen.
class PieceTally {
 public:
  static constexpr std::size_t kPieceKeys = 4096;

  PieceTally();
  // Adds a visit of key; a new key takes a place while one is free.
  void count(AddressKey key) {
    Slot& slot = slotFor(key);
    if (slot.key == key) {
      ++slot.tally;
    } else if (size_ < kPieceKeys) {
      slot = {key, 1};
      if (firstSeen_.size() < TallyTable::kPlaces) firstSeen_.push_back(key);
      ++size_;
    } else {
      overflowed_ = true;
    }
  }
  // Adds a visit of key if it holds it; for a walk after only some keys.
  void countHeld(AddressKey key) {
    Slot& slot = slotFor(key);
    if (slot.key == key) ++slot.tally;
  }
  // Holds key with no visit yet.
  void hold(AddressKey key);
  bool holds(AddressKey key) const;
  std::uint64_t tallyOf(AddressKey key) const;  // 0 when not held
  bool overflowed() const { return overflowed_; }
  const std::vector<AddressKey>& firstSeen() const { return firstSeen_; }

 private:
  // Open addressing with linear probing, a quarter full at most.
  static constexpr int kSlotBits = 14;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  static_assert(kSlots >= 4 * kPieceKeys);
  static constexpr AddressKey kNoKey = ~AddressKey{0};

  struct Slot {
    AddressKey key;
    std::uint64_t tally;
  };

  std::size_t indexFor(AddressKey key) const {
    return probedSlotIndex<kSlotBits>(slots_, key, kNoKey);
  }
  Slot& slotFor(AddressKey key) { return slots_[indexFor(key)]; }

  std::array<Slot, kSlots> slots_;
  std::size_t size_ = 0;
  bool overflowed_ = false;
  std::vector<AddressKey> firstSeen_;
};

// The keys one walk in order would take: each part's first-seen keys that
// are new, part after part, up to TallyTable::kPlaces.
std::vector<AddressKey> takenKeys(
    const std::vector<std::unique_ptr<PieceTally>>& parts);
// The taken keys with their visits in every part, in ascending key order.
std::vector<TallyEntry> mergedEntries(
    const std::vector<AddressKey>& taken,
    const std::vector<std::unique_ptr<PieceTally>>& parts,
    const std::vector<std::unique_ptr<PieceTally>>& recounts);

// The entries of singleTally(files, order, keyOf).sortedEntries(), the
// order walked in `pieces` parts at once.
template <typename KeyOf>
std::vector<TallyEntry> splitTally(FileTable& files, const VisitingOrder& order,
                                   std::size_t pieces, const KeyOf& keyOf) {
  std::uint64_t positions = order.positionsLeft();
  const RecordAccess access = recordAccessFor(positions);
  std::vector<VisitingOrder> orders;
  for (std::size_t i = 0; i < pieces; ++i) {
    std::uint64_t from = positions * i / pieces;
    std::uint64_t to = positions * (i + 1) / pieces;
    orders.push_back(order.part(from, to - from));
  }
  std::vector<std::unique_ptr<PieceTally>> parts(pieces);
  runPieces(pieces, [&](std::size_t i) {
    parts[i] = std::make_unique<PieceTally>();
    PieceTally& part = *parts[i];
    visitKeys(
        files, orders[i], keyOf, [&](AddressKey key) { part.count(key); },
        access, pieces);
  });
  std::vector<AddressKey> taken = takenKeys(parts);
  // The walk again of each part that had no room for a taken key.
  std::vector<std::unique_ptr<PieceTally>> recounts(pieces);
  bool anyOverflowed = std::any_of(parts.begin(), parts.end(),
                                   [](const std::unique_ptr<PieceTally>& part) {
                                     return part->overflowed();
                                   });
  if (!anyOverflowed) return mergedEntries(taken, parts, recounts);
  runPieces(pieces, [&](std::size_t i) {
    if (!parts[i]->overflowed()) return;
    auto recount = std::make_unique<PieceTally>();
    bool lacking = false;
    for (AddressKey key : taken) {
      if (parts[i]->holds(key)) continue;
      recount->hold(key);
      lacking = true;
    }
    if (!lacking) return;
    visitKeys(
        files, orders[i], keyOf,
        [&](AddressKey key) { recount->countHeld(key); }, access, pieces);
    recounts[i] = std::move(recount);
  });
  return mergedEntries(taken, parts, recounts);
}

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_SPLIT_TALLY_H_
