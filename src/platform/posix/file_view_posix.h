// Views of files mapped into memory, and the catching of the bus error that
// reading a view's page past a file's new end (or one that cannot be read)
// raises: within FileView::scanned it ends the scan, which returns false;
// anywhere else it goes on to what the process had for it before.
#ifndef KORVAN_PLATFORM_POSIX_FILE_VIEW_POSIX_H_
#define KORVAN_PLATFORM_POSIX_FILE_VIEW_POSIX_H_

#include <cstdint>
#include <memory>

#include "platform/file_system.h"

namespace korvan {

// A view of size bytes of the open file fd from offset, or none when the
// mapping or the bus-error catcher cannot be had.
std::unique_ptr<FileView> viewOfFile(int fd, std::uint64_t offset,
                                     std::size_t size);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_FILE_VIEW_POSIX_H_
