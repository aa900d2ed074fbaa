// The walk over the white-pages file in the visiting order (see
// VisitingOrder in search.h), a block read at a time.
#ifndef KORVAN_WHITEPAGES_RECORD_VISITS_H_
#define KORVAN_WHITEPAGES_RECORD_VISITS_H_

#include <algorithm>
#include <cstdint>

#include "platform/file_table.h"
#include "whitepages/search.h"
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

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_RECORD_VISITS_H_
