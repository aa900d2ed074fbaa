// The host BBS's white-pages file, opened for record access as file number 1:
// its record count, the reading of one record (bytes past the end of the file
// read as 00h) and the decoding of the fields the search uses.
#ifndef KORVAN_WHITEPAGES_WHITEPAGES_FILE_H_
#define KORVAN_WHITEPAGES_WHITEPAGES_FILE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "common/file_numbers.h"
#include "platform/file_table.h"
#include "whitepages/whitepages_format.h"

namespace korvan {

// One record as the search sees it. The addresses view the record bytes it
// was decoded from and live no longer than they do.
struct WhitePagesRecord {
  char type = 0;
  std::uint8_t status = 0;
  std::string_view toAddress;  // 0 to 6 bytes
  std::string_view atAddress;  // 0 to 10 bytes
};

// Read and write access, falling back to reading only; a missing file is
// created empty. Failures are raised.
void openWhitePagesFile(FileTable& files, std::string_view path);
// The file length divided by 272, to the nearest single-precision value.
float whitePagesRecordCount(FileTable& files);
float recordCountForLength(std::uint64_t length);
// Reads record n (n >= 1) into buffer; bytes past the end of the file are 00h.
void readWhitePagesRecord(FileTable& files, std::uint64_t n,
                          RecordBuffer& buffer);
WhitePagesRecord decodeWhitePagesRecord(RecordBytes record);
void closeWhitePagesFile(FileTable& files);

// Reads the white-pages file in large blocks walking from its end toward its
// start, so that a search costs one system call per block, not per record.
// Records must be asked for in non-increasing order; memory stays one block.
// Each block is read from a page boundary of the file into a page-aligned
// buffer: the system copies such a block several times faster than one
// whose start in the file and in memory differ in their alignment.
class BackwardRecordReader {
 public:
  // Half a MiB a block: larger blocks gained nothing in our measurements,
  // smaller ones were slower.
  static constexpr std::size_t kRecordsPerBlock = 1920;
  static constexpr std::size_t kPageBytes = 4096;

  // The records first() to last of one loaded block.
  class Block {
   public:
    Block() = default;
    // Records from first on, the file's byte at offset being at start.
    Block(const char* start, std::uint64_t offset, std::uint64_t first)
        : start_(start), offset_(offset), first_(first) {}
    std::uint64_t first() const { return first_; }
    // Record m, first() <= m <= last.
    RecordBytes record(std::uint64_t m) const {
      return RecordBytes(start_ + ((m - 1) * kRecordSize - offset_),
                         kRecordSize);
    }

   private:
    friend class BackwardRecordReader;
    const char* start_ = nullptr;  // holds the file from offset_ on
    std::uint64_t offset_ = 0;
    std::uint64_t first_ = 1;
  };

  // Records up to highestRecord are asked for: a file of fewer records than
  // a block takes a buffer of its own size.
  explicit BackwardRecordReader(FileTable& files,
                                std::uint64_t highestRecord = kRecordsPerBlock);
  // Reads the block that ends with record n (n >= 1); it stays valid until
  // the next read.
  const Block& blockEndingWith(std::uint64_t n);
  // The first record of the block that ends with record n.
  static std::uint64_t firstOfBlockEndingWith(std::uint64_t n) {
    return n > kRecordsPerBlock ? n - kRecordsPerBlock + 1 : 1;
  }
  // Record n (n >= 1), valid until the next call.
  RecordBytes record(std::uint64_t n) {
    if (n < block_.first() || n > lastInBlock_) blockEndingWith(n);
    return block_.record(n);
  }

 private:
  FileTable& files_;
  // A block and room to align it, left uninitialised: only the pages that
  // reads fill are ever touched.
  std::unique_ptr<char[]> buffer_;
  char* blockStart_;  // the page-aligned start within buffer_
  Block block_;
  std::uint64_t lastInBlock_ = 0;  // below first: nothing loaded yet
};

// Records of the white-pages file viewed where they lie in the host's pages
// of it (FileView), for a walk from the highest of them down to the lowest
// that is done with each block as it goes on: what it left behind leaves
// memory once it is keptBytes, so memory stays bounded whatever the file's
// length. Leaving is not free (every core that runs a thread of the process
// is told its address translations are stale), so it is not done too often.
class ViewedRecords {
 public:
  // All views at once keep this much of the file in memory at most.
  static constexpr std::uint64_t kKeptBytes = 4 << 20;

  // The records lowest to highest as far as the file holds whole ones,
  // keeping at most kKeptBytes / viewsAtOnce of them in memory; none where
  // the host maps no file or the file holds none of them.
  static std::unique_ptr<ViewedRecords> of(FileTable& files,
                                           std::uint64_t lowest,
                                           std::uint64_t highest,
                                           std::size_t viewsAtOnce);
  // Whether records first to last are all in the view.
  bool holds(std::uint64_t first, std::uint64_t last) const;
  // The records from first on; first must be held.
  BackwardRecordReader::Block block(std::uint64_t first) const {
    return BackwardRecordReader::Block(view_->bytes(), start_, first);
  }
  bool scanned(const std::function<void()>& scan) const {
    return view_->scanned(scan);
  }
  // Records from first on are read no more.
  void doneFrom(std::uint64_t first);

 private:
  ViewedRecords(std::unique_ptr<FileView> view, std::uint64_t start,
                std::uint64_t end, std::uint64_t keptBytes)
      : view_(std::move(view)),
        start_(start),
        end_(end),
        kept_(end),
        keptBytes_(keptBytes) {}

  std::unique_ptr<FileView> view_;
  std::uint64_t start_;  // the file's offset of the view's first byte
  std::uint64_t end_;    // and of the byte after its last
  std::uint64_t kept_;   // the pages below this offset are kept
  std::uint64_t keptBytes_;
};

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_WHITEPAGES_FILE_H_
