// The host BBS's white-pages file, opened for record access as file number 1:
// its record count, the reading of one record (bytes past the end of the file
// read as 00h) and the decoding of the fields the search uses.
#ifndef KORVAN_WHITEPAGES_WHITEPAGES_FILE_H_
#define KORVAN_WHITEPAGES_WHITEPAGES_FILE_H_

#include <cstdint>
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

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_WHITEPAGES_FILE_H_
