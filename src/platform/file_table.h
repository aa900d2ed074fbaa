// The run's open files, known by small file numbers (1 to 255) as DOS BASIC
// kept them, with the DOS text-file rules: lines end with CR LF when written;
// when read, a line ends at CR (an LF right after it belongs to the line end),
// a lone LF stays in the line, NUL bytes are dropped and a Ctrl-Z ends the
// file. Failures are raised with their error numbers.
#ifndef KORVAN_PLATFORM_FILE_TABLE_H_
#define KORVAN_PLATFORM_FILE_TABLE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/text.h"
#include "platform/file_system.h"

namespace korvan {

enum class FileMode { kInput, kOutput, kAppend, kRandom };

class FileTable {
 public:
  static constexpr int kHighestNumber = 255;

  explicit FileTable(FileSystem& fileSystem);
  ~FileTable();  // closes what is still open, quietly
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Opens name under number. 55 when the number is in use, or when the file
  // is already open under another number and one of the two writes.
  void open(int number, std::string_view name, FileMode mode);
  bool isOpen(int number) const;
  // The smallest number no open file uses (67 when all are in use).
  int lowestFree() const;
  // Writes out what is pending and closes; a closed number does nothing.
  void close(int number);
  void closeAll();
  // Closes everything, ignoring every failure (the error trap's own close).
  void closeAllQuietly() noexcept;

  // Input files. atEnd looks one byte ahead: true when nothing is left or the
  // next byte is a Ctrl-Z. readLine raises 62 at the end and 14 for a line
  // that would pass the text limit.
  bool atEnd(int number);
  Text readLine(int number);

  // Output and append files: items are joined with nothing between them.
  void write(int number, std::string_view text);
  void writeLine(int number, std::string_view text);

  // Random (record) files.
  std::uint64_t length(int number);
  // Reads up to size bytes at offset; fewer only past the end of the file.
  std::size_t readAt(int number, std::uint64_t offset, char* buffer,
                     std::size_t size);
  // A view of size bytes at offset, as FileSystem::view gives; none where
  // the host maps no file.
  std::unique_ptr<FileView> view(int number, std::uint64_t offset,
                                 std::size_t size);

 private:
  struct OpenFile;
  OpenFile& entry(int number);
  OpenFile& entryInMode(int number, FileMode mode);
  void checkSharing(int number, const OpenFile& opened) const;
  void flush(OpenFile& file);
  void fillReadAhead(OpenFile& file);
  int peekByte(OpenFile& file);

  FileSystem& fileSystem_;
  std::array<std::unique_ptr<OpenFile>, kHighestNumber + 1> files_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_FILE_TABLE_H_
