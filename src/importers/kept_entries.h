// The entries an import keeps, one a call: the newest entry of each call
// (of two equally new ones the later), in the place where the call first
// came. Entries are held in a compact form, and the table of calls grows
// with them, so memory grows with the calls kept, not with the lines or
// records read (nor with a file's length): where a reader tells how many
// records follow (expect), the table grows at once to what the calls kept
// so far foretell, by at most eight times. Counts what was read and left
// out for the summary line.
#ifndef KORVAN_IMPORTERS_KEPT_ENTRIES_H_
#define KORVAN_IMPORTERS_KEPT_ENTRIES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "importers/entry_mapping.h"
#include "importers/import_entry.h"
#include "platform/large_block.h"

namespace korvan {

class KeptEntries : public EntrySink {
 public:
  // Receives one line for each line or record that cannot be read.
  using ProblemReport = std::function<void(std::string_view)>;

  KeptEntries(const MappingSettings& settings, ProblemReport report);
  ~KeptEntries() override;

  // The name the problems of the entries that follow are reported under.
  void beginSource(std::string_view name);
  void entry(const ImportEntry& entry) override;
  void unreadable(std::string_view where, std::string_view why) override;
  void expect(std::uint64_t records) override;

  // What is kept so far (entries still held back for their look-up are
  // placed first).
  std::size_t size() {
    settle();
    return size_;
  }
  const MappedEntry& at(std::size_t i) {
    settle();
    return placed(i);
  }
  std::size_t staleCount();
  // Entries and unreadable lines or records handed over so far, and how
  // many of them were unreadable.
  std::uint64_t readCount() const { return read_; }
  std::uint64_t unreadableCount() const {
    return leftOut_[static_cast<std::size_t>(LeftOutReason::kUnreadable)];
  }
  // "read 5, kept 3 (1 stale), left out 2: 1 without a home BBS, ..."
  Text summary();

  // The whole file, handed to write in blocks of bytes: the header record,
  // then a record for each kept entry.
  void writeFile(std::string_view headerText,
                 const std::function<void(std::string_view)>& write);

 private:
  static constexpr std::size_t kChunkShift = 16;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkShift;

  // Entries wait in a short queue between the look-up of their slot being
  // started (the table is far larger than a cache) and their placing.
  static constexpr std::size_t kHeldBack = 16;
  struct HeldBack {
    MappedEntry entry;
    std::uint64_t key;
    std::uint32_t fingerprint;
  };

  MappedEntry& placed(std::size_t i) const {
    return chunks_[i >> kChunkShift][i & (kChunkSize - 1)];
  }
  void keep(const MappedEntry& entry);
  void place(const HeldBack& held);
  void settle();
  std::uint64_t* findSlot(std::uint64_t key, std::uint32_t fingerprint);
  std::size_t grownTableSize() const;
  void growTable();
  void leaveOut(LeftOutReason reason) {
    ++leftOut_[static_cast<std::size_t>(reason)];
  }

  MappingSettings settings_;
  ProblemReport report_;
  Text source_;
  // In large blocks, as are the table's slots (platform/large_block.h).
  std::vector<std::unique_ptr<MappedEntry[], FreeLargeBlock>> chunks_;
  std::size_t size_ = 0;
  // Open addressing over the TO addresses: 0 is a free slot, otherwise the
  // key's fingerprint in the high half and the entry's index plus 1 in the
  // low one.
  std::unique_ptr<std::uint64_t[], FreeLargeBlock> table_;
  std::size_t tableSize_ = 0;
  std::array<HeldBack, kHeldBack> heldBack_;
  std::size_t firstHeldBack_ = 0;
  std::size_t heldBackCount_ = 0;
  std::uint64_t read_ = 0;
  // What read_ will be once the records expected have come (0: nothing
  // expected).
  std::uint64_t expectedRead_ = 0;
  std::array<std::uint64_t, kLeftOutReasonCount> leftOut_{};
};

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_KEPT_ENTRIES_H_
