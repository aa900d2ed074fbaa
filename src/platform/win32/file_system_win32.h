// The file services on Windows, through CreateFileW. Korvan asks for no
// sharing restriction of its own: every file is opened sharing reading,
// writing and deleting with other programs (deleting, so that a working copy
// can be renamed into place while another run still reads the old one). A
// file that another program holds without sharing is error 70.
#ifndef KORVAN_PLATFORM_WIN32_FILE_SYSTEM_WIN32_H_
#define KORVAN_PLATFORM_WIN32_FILE_SYSTEM_WIN32_H_

#include <windows.h>

#include <map>

#include "platform/file_system.h"

namespace korvan {

class Win32FileSystem : public FileSystem {
 public:
  int open(std::string_view name, FileAccess access) override;
  void emptyFile(int handle) override;
  std::size_t read(int handle, char* buffer, std::size_t size) override;
  // Moves the file position too, as Windows does for a positioned read; no
  // file is read both ways.
  std::size_t readAt(int handle, std::uint64_t offset, char* buffer,
                     std::size_t size) override;
  void write(int handle, std::string_view bytes) override;
  std::uint64_t length(int handle) override;
  FileIdentity identity(int handle) override;
  void close(int handle) override;
  void closeQuietly(int handle) noexcept override;
  void remove(std::string_view name) override;
  bool isLink(std::string_view name) override;
  void makeDirectory(std::string_view name) override;
  Text findNormalFile(std::string_view name) override;

 private:
  struct OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool disk = false;
    bool atEnd = false;  // every write lands at the end of the file
  };

  static void prepareAppend(OpenFile& file);
  const OpenFile& fileOf(int handle) const;

  std::map<int, OpenFile> files_;
  int lastNumber_ = 0;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_FILE_SYSTEM_WIN32_H_
