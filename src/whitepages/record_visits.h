// The walk over the white-pages file in the visiting order (see
// VisitingOrder in search.h), a block at a time: read into memory, or, for
// a walk that visits every record, viewed where it lies (RecordAccess).
#ifndef KORVAN_WHITEPAGES_RECORD_VISITS_H_
#define KORVAN_WHITEPAGES_RECORD_VISITS_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file_table.h"
#include "whitepages/search.h"
#include "whitepages/tally_table.h"
#include "whitepages/whitepages_file.h"

namespace korvan {

// Hands the records that order visits to handle, in that order, for as long
// as handle returns true.
template <typename Handle>
void visitRecords(FileTable& files, VisitingOrder order, Handle handle) {
  BackwardRecordReader reader(files, order.record());
  while (order.more()) {
    const BackwardRecordReader::Block& block =
        reader.blockEndingWith(order.record());
    if (order.stepsByOne()) {
      // The common case, with no work per record to find the next one.
      std::uint64_t last = std::max(block.first(), order.lastRecord());
      for (std::uint64_t n = order.record(); n >= last; --n) {
        if (!handle(block.record(n))) return;
      }
      order.skip(order.record() - last + 1);
    } else {
      for (; order.more() && order.record() >= block.first(); order.next()) {
        if (!handle(block.record(order.record()))) return;
      }
    }
  }
}

// How a walk that visits every record takes them: read block by block, or
// viewed where the host maps the file (ViewedRecords), which saves copying
// the file but costs mapping its pages. That pays for a file the
// processor's caches can hold from run to run, and not for one far larger,
// which either way comes from main memory, where copying it is the cheaper.
// Measured on whole runs of the AT listing, one core: 7 to 12% less time
// from 1 000 to 30 000 records, 0 to 5% at 100 000, -2 to 8% at 300 000 (in
// pieces too); at 1 000 000 the same on one core and 4% more in four
// pieces. A file of a few records gains nothing.
enum class RecordAccess { kRead, kViewed };
inline constexpr std::uint64_t kLeastViewedPositions = 1024;
inline constexpr std::uint64_t kMostViewedPositions = 131072;
inline RecordAccess recordAccessFor(std::uint64_t positions) {
  bool pays =
      positions >= kLeastViewedPositions && positions <= kMostViewedPositions;
  return pays ? RecordAccess::kViewed : RecordAccess::kRead;
}

// The keys of the visits of order within block (down to the block's first
// record), into keys; returns how many (a visit a position). Writes nothing
// else, so that it may run again over the same records.
template <typename KeyOf>
std::size_t blockKeys(const BackwardRecordReader::Block& block,
                      VisitingOrder order, const KeyOf& keyOf,
                      AddressKey* keys) {
  std::size_t count = 0;
  if (order.stepsByOne()) {
    // The records ahead are asked for early: a viewed block may not be in
    // the processor's caches, as one just read is.
    constexpr std::uint64_t kAhead = 16;
    std::uint64_t last = std::max(block.first(), order.lastRecord());
    for (std::uint64_t n = order.record(); n >= last; --n) {
      if (n >= last + kAhead) {
        __builtin_prefetch(block.record(n - kAhead).data());
      }
      keys[count++] = keyOf(block.record(n));
    }
  } else {
    for (; order.more() && order.record() >= block.first(); order.next()) {
      keys[count++] = keyOf(block.record(order.record()));
    }
  }
  return count;
}

// The walk of visitKeys over a view: each block's keys are taken from the
// view, or read where the view does not hold the block or its scan was cut
// short, and handed on once all are taken.
template <typename KeyOf, typename HandleKey>
void visitViewedKeys(FileTable& files, VisitingOrder order, const KeyOf& keyOf,
                     const HandleKey& handleKey, ViewedRecords& view) {
  std::optional<BackwardRecordReader> reader;  // made when first needed
  // A block's visits: one a position, so at most one more than its records
  // where the fraction is one half.
  std::vector<AddressKey> keys(
      std::min<std::uint64_t>(BackwardRecordReader::kRecordsPerBlock,
                              order.positionsLeft()) +
      1);
  while (order.more()) {
    std::uint64_t highest = order.record();
    std::uint64_t first =
        std::max(BackwardRecordReader::firstOfBlockEndingWith(highest),
                 order.lastRecord());
    std::size_t count = 0;
    bool viewed = view.holds(first, highest) && view.scanned([&] {
      count = blockKeys(view.block(first), order, keyOf, keys.data());
    });
    if (!viewed) {
      if (!reader) reader.emplace(files, highest);
      count = blockKeys(reader->blockEndingWith(highest), order, keyOf,
                        keys.data());
    }
    for (std::size_t i = 0; i < count; ++i) handleKey(keys[i]);
    order.skip(count);
    view.doneFrom(first);
  }
}

// Hands handleKey keyOf(record) of every record that order visits, in that
// order. Read, each key is handed on as its record is met. Viewed, keyOf
// runs over a block's view first and the block's keys are kept, and only
// then handed on: a block whose pages went missing under the walk (the
// file became shorter, or reading a page failed) is read as it is without
// a view, whatever that gives (bytes past the end are 00h, a failed read
// raises its error), and its keys are taken anew. Of walks at once,
// walksAtOnce share the memory views may keep.
template <typename KeyOf, typename HandleKey>
void visitKeys(FileTable& files, VisitingOrder order, const KeyOf& keyOf,
               const HandleKey& handleKey, RecordAccess access,
               std::size_t walksAtOnce = 1) {
  if (access == RecordAccess::kViewed && order.more()) {
    std::unique_ptr<ViewedRecords> view = ViewedRecords::of(
        files, order.lastRecord(), order.record(), walksAtOnce);
    if (view) return visitViewedKeys(files, order, keyOf, handleKey, *view);
  }
  visitRecords(files, order, [&](RecordBytes record) {
    handleKey(keyOf(record));
    return true;
  });
}

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_RECORD_VISITS_H_
