// The file system of a run, as an adapter hands it over: every call goes to
// the host's, and the first one that fails is noted (what it did, with which
// file), so that the sysop's log can say which file a failed run could not
// open, write or remove. Only the adapters use it; korvan's own runs, and
// what they reply, are those of the file system beneath.
#ifndef KORVAN_ADAPTERS_FAILURE_NOTING_FILES_H_
#define KORVAN_ADAPTERS_FAILURE_NOTING_FILES_H_

#include <map>

#include "common/text.h"
#include "platform/file_system.h"
#include "platform/host_inspection.h"

namespace korvan {

class FailureNotingFiles : public FileSystem {
 public:
  // With the host's inspection, a directory in the place of a file is said
  // to be one.
  explicit FailureNotingFiles(FileSystem& files,
                              HostInspection* inspection = nullptr)
      : files_(files), inspection_(inspection) {}

  // "creating K42N1.OUT", "reading WP.DAT", "opening WPD, a directory",
  // ...: the first call that failed; empty when none has.
  const Text& firstFailure() const { return firstFailure_; }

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

 private:
  // Runs call; when it raises, notes what was done to name first.
  template <typename Call>
  auto noting(std::string_view doing, std::string_view name, Call call)
      -> decltype(call());
  Text nameOf(int handle) const;

  // What opening name with access did, as the failure leaves it.
  Text openingOf(std::string_view name, FileAccess access);

  FileSystem& files_;
  HostInspection* inspection_;
  std::map<int, Text> names_;  // of the open handles
  Text firstFailure_;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_FAILURE_NOTING_FILES_H_
