/*
 * Opens a file through the FileSystem, lends its blocks or its handle to a callback, and closes it
 * on both ways out, raising or not.
 */
#include "check/whole_file_reading.h"

#include <array>

namespace korvan {

void readWholeFile(FileSystem& fileSystem, std::string_view name,
                   const std::function<void(std::string_view block)>& take) {
  int handle = fileSystem.open(name, FileAccess::kRead);
  std::array<char, 65536> buffer;
  try {
    for (;;) {
      std::size_t got = fileSystem.read(handle, buffer.data(), buffer.size());
      if (got == 0) break;
      // The next read overwrites the buffer, so take must copy what it wants to keep.
      take(std::string_view(buffer.data(), got));
    }
  } catch (...) {
    fileSystem.closeQuietly(handle);
    throw;
  }
  // Outside the try, so a close that raises is not followed by a second one.
  fileSystem.close(handle);
}

void readOpenFile(
    FileSystem& fileSystem, std::string_view name,
    const std::function<void(int handle, std::uint64_t length)>& read) {
  int handle = fileSystem.open(name, FileAccess::kRead);
  try {
    read(handle, fileSystem.length(handle));
  } catch (...) {
    fileSystem.closeQuietly(handle);
    throw;
  }
  fileSystem.close(handle);
}

}  // namespace korvan
