// The MS-DOS file services the system relies on. Names are DOS names: letter
// case does not matter, "\" separates directories like "/", and "*" and "?"
// are never wildcards. Every failure is raised as a RunError carrying its
// DOS error number; nothing here returns an error code.
#ifndef KORVAN_PLATFORM_FILE_SYSTEM_H_
#define KORVAN_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "common/text.h"

namespace korvan {

// A file opened for writing is never written through a symbolic link (a
// link there is refused with 75); one opened for appending only through a
// link that leads to a file in the link's own directory or below it, by a
// path without ".." through no other link (on POSIX each directory on the
// way is opened without following one).
enum class FileAccess {
  kRead,    // an existing file, for reading only
  kWrite,   // created when missing, for writing; emptyFile() empties it
  kAppend,  // created when missing; writing starts after the last byte, or
            // at the first Ctrl-Z among the file's last 128 bytes
  kRecord,  // read and write, falling back to reading only when write access
            // is refused; a missing file is created empty
};

// Tells two open files apart: the same identity means the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Bytes of an open file mapped into memory for reading: a long scan reads
// the host's own pages of the file instead of a copy of them.
class FileView {
 public:
  // Views start at a multiple of this many bytes of the file.
  static constexpr std::size_t kAlignment = 65536;

  virtual ~FileView() = default;
  // The byte at the view's start.
  virtual const char* bytes() const = 0;
  // Runs scan, which reads bytes of the view. False when a page it read
  // could not be had, the file having become shorter than the view or its
  // reading having failed: scan then ended there, so it may only write what
  // running it again writes anew, and must own nothing that it would free
  // on its way out.
  virtual bool scanned(const std::function<void()>& scan) const = 0;
  // The bytes from offset to offset + size of the view (multiples of
  // kAlignment, or the view's end) are read no more: their pages leave the
  // process's memory. Reading them again is slower, but reads the same.
  virtual void release(std::size_t offset, std::size_t size) noexcept = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A run begins or ends. Within one a host may keep what it read of a
  // directory until the run changes one; nothing is kept from run to run.
  virtual void beginRun() {}
  virtual void endRun() noexcept {}

  // Opens the named file and returns its handle.
  virtual int open(std::string_view name, FileAccess access) = 0;
  // Discards the contents of a file opened for writing (a no-op for devices).
  virtual void emptyFile(int handle) = 0;
  // Reads up to size bytes at the current position; 0 means the end.
  virtual std::size_t read(int handle, char* buffer, std::size_t size) = 0;
  // Reads up to size bytes at offset; fewer only at the end of the file.
  virtual std::size_t readAt(int handle, std::uint64_t offset, char* buffer,
                             std::size_t size) = 0;
  // Stores every byte or raises (61 when the disk is full).
  virtual void write(int handle, std::string_view bytes) = 0;
  virtual std::uint64_t length(int handle) = 0;
  // A view of size bytes of the open file from offset (a multiple of
  // FileView::kAlignment; offset + size within the file's length), or none
  // where the host does not map this file: then it is read. A view adds no
  // failure of its own.
  virtual std::unique_ptr<FileView> view(int /*handle*/,
                                         std::uint64_t /*offset*/,
                                         std::size_t /*size*/) {
    return nullptr;
  }
  virtual FileIdentity identity(int handle) = 0;
  virtual void close(int handle) = 0;
  // Closes without raising, for the error trap.
  virtual void closeQuietly(int handle) noexcept = 0;

  // Deletes the named file; a symbolic link is deleted itself, never what
  // it leads to.
  virtual void remove(std::string_view name) = 0;
  // Whether the name is a symbolic link (or the host's like of one), whether
  // or not it leads anywhere. A name with a problem is none.
  virtual bool isLink(std::string_view name) = 0;
  // Makes the named directory, its parent being there already; raises as
  // opening does (75 when something of that name is there, 76 when the
  // parent is missing).
  virtual void makeDirectory(std::string_view name) = 0;
  // The directory look-up: the name of the normal file that the name finds
  // (a regular file, not hidden, read-only allowed), or the empty text. A bad
  // drive, directory or name finds nothing and is no failure.
  virtual Text findNormalFile(std::string_view name) = 0;
  // Whether the name is a link or finds a normal file: isLink(name) ||
  // !findNormalFile(name).empty(), which a host may tell looking the name up
  // once.
  virtual bool isLinkOrNormalFile(std::string_view name) {
    return isLink(name) || !findNormalFile(name).empty();
  }
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_FILE_SYSTEM_H_
