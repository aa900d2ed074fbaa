#include "whitepages/whitepages_file.h"

#include <algorithm>
#include <cstdint>

namespace korvan {
namespace {

std::uint64_t recordOffset(std::uint64_t n) { return (n - 1) * kRecordSize; }

// Reads size bytes at offset; what lies past the end of the file is 00h.
void readZeroFilled(FileTable& files, std::uint64_t offset, char* buffer,
                    std::size_t size) {
  std::size_t got = files.readAt(kWhitePagesFileNumber, offset, buffer, size);
  std::fill(buffer + got, buffer + size, '\0');
}

}  // namespace

void openWhitePagesFile(FileTable& files, std::string_view path) {
  files.open(kWhitePagesFileNumber, path, FileMode::kRandom);
}

float whitePagesRecordCount(FileTable& files) {
  return recordCountForLength(files.length(kWhitePagesFileNumber));
}

// The double quotient is within half a double step of the exact one, and the
// exact quotient of a whole number by 272 is never that close to a point
// halfway between two single-precision values unless it is that point; so
// taking the double to single precision rounds as the exact value would.
float recordCountForLength(std::uint64_t length) {
  return static_cast<float>(static_cast<double>(length) /
                            static_cast<double>(kRecordSize));
}

void readWhitePagesRecord(FileTable& files, std::uint64_t n,
                          RecordBuffer& buffer) {
  readZeroFilled(files, recordOffset(n), buffer.data(), buffer.size());
}

WhitePagesRecord decodeWhitePagesRecord(RecordBytes record) {
  WhitePagesRecord decoded;
  decoded.type = static_cast<char>(recordByte(record, kTypeOffset));
  decoded.status = recordByte(record, kStatusOffset);
  decoded.toAddress = recordAddress(record, kToAddressField);
  decoded.atAddress = recordAddress(record, kAtAddressField);
  return decoded;
}

void closeWhitePagesFile(FileTable& files) {
  files.close(kWhitePagesFileNumber);
}

BackwardRecordReader::BackwardRecordReader(FileTable& files,
                                           std::uint64_t highestRecord)
    : files_(files),
      buffer_(std::make_unique_for_overwrite<char[]>(
          std::min<std::uint64_t>(kRecordsPerBlock, highestRecord) *
              kRecordSize +
          2 * kPageBytes)),
      blockStart_(buffer_.get() +
                  (-reinterpret_cast<std::uintptr_t>(buffer_.get()) &
                   (kPageBytes - 1))) {}

// The block holds records first to n, read from the page boundary at or
// below record first; the bytes before it are read along and never used.
const BackwardRecordReader::Block& BackwardRecordReader::blockEndingWith(
    std::uint64_t n) {
  std::uint64_t first = firstOfBlockEndingWith(n);
  std::uint64_t offset = recordOffset(first) / kPageBytes * kPageBytes;
  auto size = static_cast<std::size_t>(n * kRecordSize - offset);
  readZeroFilled(files_, offset, blockStart_, size);
  block_.start_ = blockStart_;
  block_.offset_ = offset;
  block_.first_ = first;
  lastInBlock_ = n;
  return block_;
}

std::unique_ptr<ViewedRecords> ViewedRecords::of(FileTable& files,
                                                 std::uint64_t lowest,
                                                 std::uint64_t highest,
                                                 std::size_t viewsAtOnce) {
  std::uint64_t start =
      recordOffset(lowest) / FileView::kAlignment * FileView::kAlignment;
  std::uint64_t length = files.length(kWhitePagesFileNumber);
  std::uint64_t end = std::min(highest * kRecordSize, length);
  if (end <= recordOffset(lowest)) return nullptr;
  std::unique_ptr<FileView> view = files.view(
      kWhitePagesFileNumber, start, static_cast<std::size_t>(end - start));
  if (!view) return nullptr;
  return std::unique_ptr<ViewedRecords>(
      new ViewedRecords(std::move(view), start, end,
                        kKeptBytes / std::max<std::size_t>(viewsAtOnce, 1)));
}

bool ViewedRecords::holds(std::uint64_t first, std::uint64_t last) const {
  return recordOffset(first) >= start_ && last * kRecordSize <= end_;
}

// The pages from the boundary at or above record first's start are done
// with; the page it starts in may still hold records below it.
void ViewedRecords::doneFrom(std::uint64_t first) {
  std::uint64_t from =
      std::max(start_, (recordOffset(first) + FileView::kAlignment - 1) /
                           FileView::kAlignment * FileView::kAlignment);
  if (from >= kept_ || kept_ - from < keptBytes_) return;
  view_->release(static_cast<std::size_t>(from - start_),
                 static_cast<std::size_t>(kept_ - from));
  kept_ = from;
}

}  // namespace korvan
