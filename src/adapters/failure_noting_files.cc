/*
 * Passes each file call on to the file system beneath and keeps words for the first one that
 * raised a RunError. The error is thrown on unchanged, so the caller sees the same outcome as
 * without this layer. Calls after open carry only a handle, so open records each handle's name,
 * and the calls that take a handle look it up for their words. Later failures leave the first note
 * as it is, for as long as the object lives.
 */
#include "adapters/failure_noting_files.h"

#include "common/run_error.h"

namespace korvan {
namespace {

// What opening with the access does to a file that is there, and to one
// that is not.
std::string_view openingWords(FileAccess access, bool there) {
  switch (access) {
    case FileAccess::kRead:
      return "reading";
    case FileAccess::kWrite:
      return there ? "writing" : "creating";
    case FileAccess::kAppend:
      return there ? "appending to" : "creating";
    case FileAccess::kRecord:
      return there ? "opening" : "creating";
  }
  return "opening";
}

}  // namespace

// The return type follows call, so one body serves calls that return a value and those that return
// nothing. Only a RunError is noted; any other exception passes through without a note.
template <typename Call>
auto FailureNotingFiles::noting(std::string_view doing, std::string_view name,
                                Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const RunError&) {
    if (firstFailure_.empty()) {
      firstFailure_ = Text(doing).append(" ").append(name);
    }
    throw;
  }
}

// A handle that was not opened through this object, or is already closed, is told as "a file".
Text FailureNotingFiles::nameOf(int handle) const {
  auto found = names_.find(handle);
  return found == names_.end() ? Text("a file") : found->second;
}

// Does not go through noting, because its words depend on what is found at the name, and that is
// looked up only once the opening has failed.
int FailureNotingFiles::open(std::string_view name, FileAccess access) {
  try {
    int handle = files_.open(name, access);
    // Assigned rather than inserted, so a handle number used again takes the new file's name.
    names_[handle] = Text(name);
    return handle;
  } catch (const RunError&) {
    if (firstFailure_.empty()) firstFailure_ = openingOf(name, access);
    throw;
  }
}

// A directory is looked for only when no normal file has the name. Without an inspection, a failed
// kWrite on the directory WPD would read "creating WPD" instead of "opening WPD, a directory".
Text FailureNotingFiles::openingOf(std::string_view name, FileAccess access) {
  bool there = !files_.findNormalFile(name).empty();
  if (!there && inspection_ != nullptr &&
      inspection_->inspect(name).directory) {
    return "opening " + Text(name) + ", a directory";
  }
  return Text(openingWords(access, there)).append(" ").append(name);
}

void FailureNotingFiles::emptyFile(int handle) {
  // The text from nameOf is a temporary that lives until the whole call ends, so noting may hold
  // it as a view.
  noting("emptying", nameOf(handle), [&] { files_.emptyFile(handle); });
}

std::size_t FailureNotingFiles::read(int handle, char* buffer,
                                     std::size_t size) {
  return noting("reading", nameOf(handle),
                [&] { return files_.read(handle, buffer, size); });
}

std::size_t FailureNotingFiles::readAt(int handle, std::uint64_t offset,
                                       char* buffer, std::size_t size) {
  return noting("reading", nameOf(handle),
                [&] { return files_.readAt(handle, offset, buffer, size); });
}

void FailureNotingFiles::write(int handle, std::string_view bytes) {
  noting("writing", nameOf(handle), [&] { files_.write(handle, bytes); });
}

std::uint64_t FailureNotingFiles::length(int handle) {
  return noting("measuring", nameOf(handle),
                [&] { return files_.length(handle); });
}

// A view raises nothing: what fails shows in the reading that replaces it.
std::unique_ptr<FileView> FailureNotingFiles::view(int handle,
                                                   std::uint64_t offset,
                                                   std::size_t size) {
  return files_.view(handle, offset, size);
}

FileIdentity FailureNotingFiles::identity(int handle) {
  return noting("identifying", nameOf(handle),
                [&] { return files_.identity(handle); });
}

void FailureNotingFiles::close(int handle) {
  // Copied before the entry is erased; looked up afterwards, a failed close would be told as
  // "closing a file". The handle is forgotten even when closing fails.
  Text name = nameOf(handle);
  names_.erase(handle);
  noting("closing", name, [&] { files_.close(handle); });
}

void FailureNotingFiles::closeQuietly(int handle) noexcept {
  // A quiet close leaves no note, but the name must still go, as the handle is no longer open.
  names_.erase(handle);
  files_.closeQuietly(handle);
}

void FailureNotingFiles::remove(std::string_view name) {
  noting("removing", name, [&] { files_.remove(name); });
}

bool FailureNotingFiles::isLink(std::string_view name) {
  return files_.isLink(name);
}

void FailureNotingFiles::makeDirectory(std::string_view name) {
  noting("making the directory", name, [&] { files_.makeDirectory(name); });
}

Text FailureNotingFiles::findNormalFile(std::string_view name) {
  // A name that is not found comes back as empty text, which is an answer and not a failure to
  // note.
  return files_.findNormalFile(name);
}

}  // namespace korvan
