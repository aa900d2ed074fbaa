#include "importers/kept_entries.h"

#include <algorithm>

namespace korvan {
namespace {

constexpr std::size_t kFirstTableSize = 1024;
// A table grows at most this many times over at once.
constexpr std::size_t kMostGrowth = 8;
constexpr std::size_t kRecordsPerWrite = 4096;

// A TO address holds no 00h byte, so its bytes are its key.
std::uint64_t keyOf(std::string_view to) {
  // At most 6 bytes take 48 of the 64 bits, so none is shifted out: "AB" gives 4142h.
  std::uint64_t key = 0;
  for (char c : to) key = key << 8 | static_cast<std::uint8_t>(c);
  return key;
}

// The high 32 bits of a mixed key: a slot keeps them beside the entry's
// index, so that neither a probe nor a growing table reads an entry whose
// key merely lands on the same slot.
std::uint32_t fingerprintOf(std::uint64_t key) {
  key *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::uint32_t>((key ^ key >> 29) >> 32);
}

// The index is stored plus one so that 0 can mean an empty slot: fingerprint 0 with index 0 gives
// 1.
std::uint64_t slotOf(std::uint32_t fingerprint, std::size_t index) {
  return std::uint64_t{fingerprint} << 32 | (index + 1);
}
std::uint32_t slotFingerprint(std::uint64_t slot) {
  return static_cast<std::uint32_t>(slot >> 32);
}
std::size_t slotIndex(std::uint64_t slot) {
  return static_cast<std::size_t>((slot & 0xFFFFFFFFu) - 1);
}

}  // namespace

KeptEntries::KeptEntries(const MappingSettings& settings, ProblemReport report)
    : settings_(settings),
      report_(std::move(report)),
      table_(largeArray<std::uint64_t>(kFirstTableSize)),
      tableSize_(kFirstTableSize) {}

KeptEntries::~KeptEntries() = default;

void KeptEntries::beginSource(std::string_view name) { source_ = name; }

void KeptEntries::entry(const ImportEntry& entry) {
  ++read_;
  Mapping mapping = mapEntry(entry);
  if (!mapping.entry) {
    leaveOut(mapping.reason);
    if (mapping.reason == LeftOutReason::kHomeBbsNotACall && report_) {
      report_(source_ + ": " + Text(mapping.call) +
              " left out: the first element of its home BBS is no BBS call "
              "(letters and digits)");
    }
    return;
  }
  keep(*mapping.entry);
}

void KeptEntries::expect(std::uint64_t records) {
  expectedRead_ = read_ + records;
}

void KeptEntries::unreadable(std::string_view where, std::string_view why) {
  ++read_;
  leaveOut(LeftOutReason::kUnreadable);
  if (report_) report_(source_ + ", " + Text(where) + ": " + Text(why));
}

std::uint64_t* KeptEntries::findSlot(std::uint64_t key,
                                     std::uint32_t fingerprint) {
  std::size_t mask = tableSize_ - 1;
  for (std::size_t i = fingerprint & mask;; i = (i + 1) & mask) {
    std::uint64_t& slot = table_[i];
    if (slot == 0) return &slot;
    if (slotFingerprint(slot) == fingerprint &&
        keyOf(placed(slotIndex(slot)).toAddress()) == key) {
      return &slot;
    }
  }
}

std::size_t KeptEntries::grownTableSize() const {
  std::size_t grown = tableSize_ * 2;
  if (expectedRead_ <= read_) return grown;
  // Kept as often in the rest as so far, the table is grown at once to
  // what that many entries take, where each doubling of the way would copy
  // every slot again; by at most kMostGrowth, so that a file whose later
  // records are left out (killed, say) costs a bounded table.
  double expected = static_cast<double>(size_) *
                    static_cast<double>(expectedRead_) /
                    static_cast<double>(read_);
  while (grown < tableSize_ * kMostGrowth &&
         static_cast<double>(grown) < 2 * expected) {
    grown *= 2;
  }
  return grown;
}

void KeptEntries::growTable() {
  std::unique_ptr<std::uint64_t[], FreeLargeBlock> old = std::move(table_);
  std::size_t oldSize = tableSize_;
  tableSize_ = grownTableSize();
  table_ = largeArray<std::uint64_t>(tableSize_);
  std::size_t mask = tableSize_ - 1;
  for (std::size_t n = 0; n < oldSize; ++n) {
    std::uint64_t slot = old[n];
    if (slot == 0) continue;
    std::size_t i = slotFingerprint(slot) & mask;
    while (table_[i] != 0) i = (i + 1) & mask;
    table_[i] = slot;
  }
}

void KeptEntries::keep(const MappedEntry& entry) {
  if (heldBackCount_ == kHeldBack) {
    place(heldBack_[firstHeldBack_]);
    firstHeldBack_ = (firstHeldBack_ + 1) % kHeldBack;
    --heldBackCount_;
  }
  std::uint64_t key = keyOf(entry.toAddress());
  std::uint32_t fingerprint = fingerprintOf(key);
  heldBack_[(firstHeldBack_ + heldBackCount_++) % kHeldBack] = {entry, key,
                                                                fingerprint};
  __builtin_prefetch(&table_[fingerprint & (tableSize_ - 1)]);
}

void KeptEntries::place(const HeldBack& held) {
  std::uint64_t* slot = findSlot(held.key, held.fingerprint);
  if (*slot != 0) {
    leaveOut(LeftOutReason::kOlderEntry);
    MappedEntry& kept = placed(slotIndex(*slot));
    if (held.entry.lastSeen >= kept.lastSeen) kept = held.entry;
    return;
  }
  if ((size_ & (kChunkSize - 1)) == 0) {
    chunks_.push_back(largeArray<MappedEntry>(kChunkSize));
  }
  placed(size_) = held.entry;
  *slot = slotOf(held.fingerprint, size_);
  if (++size_ * 2 > tableSize_) growTable();
}

void KeptEntries::settle() {
  for (; heldBackCount_ > 0; --heldBackCount_) {
    place(heldBack_[firstHeldBack_]);
    firstHeldBack_ = (firstHeldBack_ + 1) % kHeldBack;
  }
}

std::size_t KeptEntries::staleCount() {
  settle();
  std::size_t stale = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    if (!isCurrent(placed(i).lastSeen, settings_)) ++stale;
  }
  return stale;
}

Text KeptEntries::summary() {
  // Placing can change both the kept and the left-out counts, so it must be done before either is
  // read.
  settle();
  std::uint64_t leftOut = 0;
  for (std::uint64_t n : leftOut_) leftOut += n;
  Text line = "read " + std::to_string(read_) + ", kept " +
              std::to_string(size_) + " (" + std::to_string(staleCount()) +
              " stale), left out " + std::to_string(leftOut);
  const char* separator = ": ";
  for (std::size_t i = 0; i < kLeftOutReasonCount; ++i) {
    if (leftOut_[i] == 0) continue;
    line += separator + std::to_string(leftOut_[i]) + " " +
            Text(leftOutDescription(static_cast<LeftOutReason>(i)));
    separator = ", ";
  }
  return line;
}

void KeptEntries::writeFile(
    std::string_view headerText,
    const std::function<void(std::string_view)>& write) {
  settle();
  // Blocks of records whose unread bytes stay 00h: each record sets only
  // its fields. The header takes the first place of the first block, so
  // that every block but the last is a whole number of 4 KiB pages and
  // lands on a page of the file: a block after a header of its own began
  // 272 bytes into a page, and each write took longer.
  static_assert(kRecordsPerWrite * kRecordSize % 4096 == 0);
  std::string block(kRecordsPerWrite * kRecordSize, '\0');
  RecordBuffer header = importHeaderRecord(headerText);
  std::copy(header.begin(), header.end(), block.begin());
  bool headerInBlock = true;
  std::size_t r = 1;
  for (std::size_t i = 0; headerInBlock || i < size_; r = 0) {
    for (; r < kRecordsPerWrite && i < size_; ++r, ++i) {
      setRecordFields(
          recordImageFor(placed(i), settings_),
          MutableRecordBytes(block.data() + r * kRecordSize, kRecordSize));
    }
    write(std::string_view(block).substr(0, r * kRecordSize));
    if (headerInBlock) {
      std::fill(block.begin(), block.begin() + kRecordSize, '\0');
      headerInBlock = false;
    }
  }
}

}  // namespace korvan
