// Reading a whole file in blocks, as the self-check does for the files it
// judges line by line.
#ifndef KORVAN_CHECK_WHOLE_FILE_READING_H_
#define KORVAN_CHECK_WHOLE_FILE_READING_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/file_system.h"

namespace korvan {

// Opens the named file, gives each block read to take, in order, and closes
// it. Raises what the file system raises.
void readWholeFile(FileSystem& fileSystem, std::string_view name,
                   const std::function<void(std::string_view block)>& take);

// Opens the named file to read, hands its handle and length to read, and
// closes it, also when read raises. Raises what the file system raises.
void readOpenFile(
    FileSystem& fileSystem, std::string_view name,
    const std::function<void(int handle, std::uint64_t length)>& read);

}  // namespace korvan

#endif  // KORVAN_CHECK_WHOLE_FILE_READING_H_
