/*
 * Keeps each open file in the slot of its number and gathers bytes in memory, so that small reads
 * and writes seldom reach the FileSystem. Input goes from fillReadAhead through peekByte to atEnd
 * and readLine; output waits in a buffer until flush sends it on. Written bytes may therefore stay
 * in memory until the file is closed, and their failure may be raised only then.
 */
#include "platform/file_table.h"

#include <memory>
#include <vector>

#include "common/run_error.h"

namespace korvan {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// The first read of an input file: most of the run's text files are short.
constexpr std::size_t kFirstReadSize = 4 * 1024;

FileAccess accessFor(FileMode mode) {
  switch (mode) {
    case FileMode::kInput:
      return FileAccess::kRead;
    case FileMode::kOutput:
      return FileAccess::kWrite;
    case FileMode::kAppend:
      return FileAccess::kAppend;
    case FileMode::kRandom:
      break;
  }
  return FileAccess::kRecord;
}

// Random files do not count, though they ask for write access, so one may share an input file.
bool writes(FileMode mode) {
  return mode == FileMode::kOutput || mode == FileMode::kAppend;
}

}  // namespace

// The destructor closes nothing: whoever drops an OpenFile must first close its handle.
struct FileTable::OpenFile {
  int handle = -1;
  FileMode mode = FileMode::kInput;
  FileIdentity identity;
  std::vector<char> buffer;  // output: bytes waiting to be written
  // Input: the bytes read ahead, filled of them, position the next unread;
  // left uninitialised, as a read fills what is used.
  std::unique_ptr<char[]> readAhead;
  std::size_t capacity = 0;  // of readAhead
  std::size_t filled = 0;
  std::size_t position = 0;
  bool ended = false;  // input: the end or a Ctrl-Z has been met
};

FileTable::FileTable(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

FileTable::~FileTable() { closeAllQuietly(); }

void FileTable::open(int number, std::string_view name, FileMode mode) {
  if (number < 1 || number > kHighestNumber) {
    raiseError(kErrorBadFileNameOrNumber);
  }
  if (files_[number]) raiseError(kErrorFileAlreadyOpen);
  if (name.empty()) raiseError(kErrorBadFileNameOrNumber);
  auto file = std::make_unique<OpenFile>();
  file->mode = mode;
  file->handle = fileSystem_.open(name, accessFor(mode));
  try {
    file->identity = fileSystem_.identity(file->handle);
    checkSharing(number, *file);
    // Emptied only now, so that a refused second open harms nothing.
    if (mode == FileMode::kOutput) fileSystem_.emptyFile(file->handle);
  } catch (...) {
    // The table does not hold the file yet, so no later close would reach this handle.
    fileSystem_.closeQuietly(file->handle);
    throw;
  }
  files_[number] = std::move(file);
}

void FileTable::checkSharing(int number, const OpenFile& opened) const {
  for (int other = 1; other <= kHighestNumber; ++other) {
    const OpenFile* file = files_[other].get();
    if (other == number || file == nullptr) continue;
    // One file as input 1 and output 2 raises; as input under both it passes.
    if (file->identity == opened.identity &&
        (writes(file->mode) || writes(opened.mode))) {
      raiseError(kErrorFileAlreadyOpen);
    }
  }
}

bool FileTable::isOpen(int number) const {
  return number >= 1 && number <= kHighestNumber && files_[number] != nullptr;
}

int FileTable::lowestFree() const {
  for (int number = 1; number <= kHighestNumber; ++number) {
    if (!files_[number]) return number;
  }
  raiseError(kErrorTooManyFiles);
}

void FileTable::close(int number) {
  if (!isOpen(number)) return;
  // The slot is emptied first, so the number is free again even when the flush or the close
  // raises.
  std::unique_ptr<OpenFile> file = std::move(files_[number]);
  try {
    flush(*file);
  } catch (...) {
    fileSystem_.closeQuietly(file->handle);
    throw;
  }
  fileSystem_.close(file->handle);
}

void FileTable::closeAll() {
  // A close that raises ends the loop and leaves the higher numbers open.
  for (int number = 1; number <= kHighestNumber; ++number) close(number);
}

void FileTable::closeAllQuietly() noexcept {
  for (auto& file : files_) {
    if (!file) continue;
    try {
      flush(*file);
    } catch (...) {
      // The error trap closes what it can; a write that fails now is lost.
    }
    fileSystem_.closeQuietly(file->handle);
    file.reset();
  }
}

FileTable::OpenFile& FileTable::entry(int number) {
  if (!isOpen(number)) raiseError(kErrorBadFileNameOrNumber);
  return *files_[number];
}

FileTable::OpenFile& FileTable::entryInMode(int number, FileMode mode) {
  OpenFile& file = entry(number);
  bool fits =
      file.mode == mode || (mode == FileMode::kOutput && writes(file.mode));
  if (!fits) raiseError(kErrorBadFileMode);
  return file;
}

void FileTable::flush(OpenFile& file) {
  if (!writes(file.mode) || file.buffer.empty()) return;
  std::string_view pending(file.buffer.data(), file.buffer.size());
  // Emptied before the write, so that bytes whose write raised are not sent again by a later
  // flush.
  file.buffer.clear();
  fileSystem_.write(file.handle, pending);
}

// A file that filled the small first read reads on in large blocks.
void FileTable::fillReadAhead(OpenFile& file) {
  // All bytes read ahead are used by now, so the old block can go. Capacity grows from 0 to 4096,
  // then to 65536 once a read fills all 4096.
  if (file.filled == file.capacity && file.capacity < kBufferSize) {
    file.capacity = file.capacity == 0 ? kFirstReadSize : kBufferSize;
    file.readAhead = std::make_unique_for_overwrite<char[]>(file.capacity);
  }
  file.filled =
      fileSystem_.read(file.handle, file.readAhead.get(), file.capacity);
  file.position = 0;
}

int FileTable::peekByte(OpenFile& file) {
  if (file.ended) return -1;
  if (file.position == file.filled) {
    fillReadAhead(file);
    if (file.filled == 0) {
      file.ended = true;
      return -1;
    }
  }
  char c = file.readAhead[file.position];
  if (c == kCtrlZ) {
    file.ended = true;  // nothing after a Ctrl-Z is ever read
    return -1;
  }
  // Through unsigned char, so that byte FFh gives 255 and not -1, which means the end.
  return static_cast<unsigned char>(c);
}

bool FileTable::atEnd(int number) {
  return peekByte(entryInMode(number, FileMode::kInput)) < 0;
}

Text FileTable::readLine(int number) {
  OpenFile& file = entryInMode(number, FileMode::kInput);
  if (peekByte(file) < 0) raiseError(kErrorInputPastEnd);
  Text line;
  bool afterLoneLineFeed = false;
  for (int c; (c = peekByte(file)) >= 0;) {
    ++file.position;
    // Skipped before the flag is touched: in LF NUL CR the carriage return still counts as right
    // after the LF.
    if (c == 0) continue;
    if (c == kCarriageReturn && !afterLoneLineFeed) {
      // peekByte may refill here, so a CR LF split between two blocks still counts as one line
      // end.
      if (peekByte(file) == kLineFeed) ++file.position;
      break;
    }
    // A carriage return right after a lone line feed stays in the line.
    afterLoneLineFeed = (c == kLineFeed);
    checkTextLimit(line.size() + 1);
    line += static_cast<char>(c);
  }
  return line;
}

void FileTable::write(int number, std::string_view text) {
  OpenFile& file = entryInMode(number, FileMode::kOutput);
  // Flushed first to keep the bytes in order. With 65000 waiting, 600 more would make 65600, over
  // 65536: the 65000 go out and the 600 wait.
  if (file.buffer.size() + text.size() > kBufferSize) flush(file);
  // The buffer is empty in this case, as a single waiting byte would have caused the flush above.
  if (text.size() >= kBufferSize) {
    fileSystem_.write(file.handle, text);
  } else {
    file.buffer.insert(file.buffer.end(), text.begin(), text.end());
  }
}

void FileTable::writeLine(int number, std::string_view text) {
  write(number, text);
  write(number, kLineEnd);
}

// Random files keep nothing in the table's buffers, so these calls go straight to the FileSystem.
std::uint64_t FileTable::length(int number) {
  return fileSystem_.length(entryInMode(number, FileMode::kRandom).handle);
}

std::size_t FileTable::readAt(int number, std::uint64_t offset, char* buffer,
                              std::size_t size) {
  return fileSystem_.readAt(entryInMode(number, FileMode::kRandom).handle,
                            offset, buffer, size);
}

std::unique_ptr<FileView> FileTable::view(int number, std::uint64_t offset,
                                          std::size_t size) {
  return fileSystem_.view(entryInMode(number, FileMode::kRandom).handle, offset,
                          size);
}

}  // namespace korvan
