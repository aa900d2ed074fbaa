#include "importers/kept_entries.h"

#include <algorithm>

namespace korvan {
namespace {

constexpr std::size_t kFirstTableSize = 1024;
constexpr std::size_t kRecordsPerWrite = 4096;

// A TO address holds no 00h byte, so its bytes are its key.
std::uint64_t keyOf(std::string_view to) {
  std::uint64_t key = 0;
  for (char c : to) key = key << 8 | static_cast<std::uint8_t>(c);
  return key;
}

std::size_t hashOf(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

KeptEntries::KeptEntries(const MappingSettings& settings, ProblemReport report)
    : settings_(settings),
      report_(std::move(report)),
      table_(kFirstTableSize, 0) {}

KeptEntries::~KeptEntries() = default;

void KeptEntries::beginSource(std::string_view name) { source_ = name; }

void KeptEntries::entry(const ImportEntry& entry) {
  ++read_;
  Mapping mapping = mapEntry(entry);
  if (!mapping.entry) {
    leaveOut(mapping.reason);
    return;
  }
  keep(*mapping.entry);
}

void KeptEntries::unreadable(std::string_view where, std::string_view why) {
  ++read_;
  leaveOut(LeftOutReason::kUnreadable);
  if (report_) report_(source_ + ", " + Text(where) + ": " + Text(why));
}

std::uint32_t* KeptEntries::findSlot(std::uint64_t key) {
  std::size_t mask = table_.size() - 1;
  for (std::size_t i = hashOf(key, mask);; i = (i + 1) & mask) {
    std::uint32_t& slot = table_[i];
    if (slot == 0 || keyOf(at(slot - 1).toAddress()) == key) return &slot;
  }
}

void KeptEntries::growTable() {
  std::vector<std::uint32_t> old;
  old.swap(table_);
  table_.assign(old.size() * 2, 0);
  for (std::uint32_t slot : old) {
    if (slot != 0) *findSlot(keyOf(at(slot - 1).toAddress())) = slot;
  }
}

void KeptEntries::keep(const MappedEntry& entry) {
  std::uint32_t* slot = findSlot(keyOf(entry.toAddress()));
  if (*slot != 0) {
    leaveOut(LeftOutReason::kOlderEntry);
    MappedEntry& kept = slotEntry(*slot - 1);
    if (entry.lastSeen >= kept.lastSeen) kept = entry;
    return;
  }
  if ((size_ & (kChunkSize - 1)) == 0) {
    chunks_.push_back(std::make_unique<MappedEntry[]>(kChunkSize));
  }
  slotEntry(size_) = entry;
  *slot = static_cast<std::uint32_t>(++size_);
  if (size_ * 2 > table_.size()) growTable();
}

std::size_t KeptEntries::staleCount() const {
  std::size_t stale = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    if (!isCurrent(at(i).lastSeen, settings_)) ++stale;
  }
  return stale;
}

Text KeptEntries::summary() const {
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

void KeptEntries::writeFile(std::string_view headerText,
                            OutputFile& out) const {
  RecordBuffer header = importHeaderRecord(headerText);
  out.write(std::string_view(header.data(), header.size()));
  std::string block;
  block.reserve(kRecordsPerWrite * kRecordSize);
  for (std::size_t i = 0; i < size_; ++i) {
    appendRecordFileBytes(recordImageFor(at(i), settings_), block);
    if (block.size() >= kRecordsPerWrite * kRecordSize) {
      out.write(block);
      block.clear();
    }
  }
  out.write(block);
}

}  // namespace korvan
