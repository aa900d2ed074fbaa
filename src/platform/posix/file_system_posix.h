// The file services on a POSIX file system.
#ifndef KORVAN_PLATFORM_POSIX_FILE_SYSTEM_POSIX_H_
#define KORVAN_PLATFORM_POSIX_FILE_SYSTEM_POSIX_H_

#include <sys/types.h>

#include <map>
#include <string>

#include "platform/file_system.h"

namespace korvan {

class PosixFileSystem : public FileSystem {
 public:
  void beginRun() override;
  void endRun() noexcept override;
  int open(std::string_view name, FileAccess access) override;
  void emptyFile(int handle) override;
  std::size_t read(int handle, char* buffer, std::size_t size) override;
  std::size_t readAt(int handle, std::uint64_t offset, char* buffer,
                     std::size_t size) override;
  void write(int handle, std::string_view bytes) override;
  std::uint64_t length(int handle) override;
  std::unique_ptr<FileView> view(int handle, std::uint64_t offset,
                                 std::size_t size) override;
  FileIdentity identity(int handle) override;
  void close(int handle) override;
  void closeQuietly(int handle) noexcept override;
  void remove(std::string_view name) override;
  bool isLink(std::string_view name) override;
  void makeDirectory(std::string_view name) override;
  Text findNormalFile(std::string_view name) override;
  bool isLinkOrNormalFile(std::string_view name) override;

 private:
  struct OpenPath {
    std::string path;
    FileIdentity identity;  // as the open found it; it never changes
  };

  struct AppendTarget {
    int handle;
    FileIdentity identity;
  };
  // Opens path for appending, link telling whether a link is there; every
  // write lands at the end, or at the Ctrl-Z that ends the file.
  AppendTarget openForAppend(const std::string& path, bool link);
  static void takeAppendTurn(int fd);
  static off_t firstCtrlZNearEnd(int fd, off_t size);
  std::string pathOf(int handle) const;

  std::map<int, OpenPath> paths_;  // open handle -> its POSIX path
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_FILE_SYSTEM_POSIX_H_
