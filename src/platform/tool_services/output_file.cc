// Standard output and replacement files, alike on every host over the
// host's primitives (output_file_host.h).
#include "platform/tool_services/output_file.h"

#include <string>
#include <thread>

#include "platform/tool_services/output_file_host.h"

namespace korvan {
namespace {

namespace host = output_host;

// A write of this size or more skips the buffer, and smaller ones are gathered up to it.
constexpr std::size_t kBufferBytes = 1 << 20;
constexpr std::chrono::milliseconds kInUseRetryPause{50};

Text withReason(const Text& what, host::Error error) {
  return what + ": " + host::reason(error);
}

// Collects bytes into large writes and keeps the first failure.
class BufferedWriter {
 public:
  explicit BufferedWriter(host::Handle handle) : handle_(handle) {
    buffer_.reserve(kBufferBytes);
  }

  void write(std::string_view bytes) {
    if (error_ != 0) return;
    // The buffered bytes go out first whenever the new ones don't fit, so a large write that then
    // goes straight to the file keeps its place in the order. With 10 bytes held, a write of 1 MiB
    // flushes those 10 and then writes its own bytes directly.
    if (buffer_.size() + bytes.size() > kBufferBytes) flush();
    if (bytes.size() >= kBufferBytes) {
      if (error_ == 0)
        error_ = host::writeAll(handle_, bytes.data(), bytes.size());
      return;
    }
    buffer_.append(bytes);
  }
  // 0 when every byte reached the file, else the first error.
  host::Error flush() {
    if (error_ == 0 && !buffer_.empty()) {
      error_ = host::writeAll(handle_, buffer_.data(), buffer_.size());
    }
    // Emptied after a failure too: error_ stays set, so these bytes are never tried again.
    buffer_.clear();
    return error_;
  }

 private:
  host::Handle handle_;
  std::string buffer_;
  host::Error error_ = 0;
};

class StandardOutputFile : public OutputFile {
 public:
  StandardOutputFile() : out_(host::standardOutput()) {}
  void write(std::string_view bytes) override { out_.write(bytes); }
  Status finish() override {
    if (host::Error error = out_.flush()) {
      return Status::trouble(withReason("cannot write standard output", error));
    }
    return Status::ok();
  }

 private:
  BufferedWriter out_;
};

// Rounds up to whole seconds, so that a short bound isn't told as 0 s: 1500 ms gives 2499 / 1000 =
// 2 s, and 1 ms gives 1 s.
Text secondsOf(std::chrono::milliseconds bound) {
  return std::to_string((bound.count() + 999) / 1000) + " s";
}

// Owns the temporary file from construction on: its handle until finish() closes it, and its name
// until the rename succeeds. Whatever is still owned at destruction is closed and removed, and
// bytes still in the buffer are dropped unwritten.
class ReplacementFile : public OutputFile {
 public:
  ReplacementFile(std::string target, host::Temporary temporary,
                  InUseWait inUse)
      : target_(std::move(target)),
        inUse_(std::move(inUse)),
        temporary_(std::move(temporary.name)),
        handle_(temporary.handle),
        out_(temporary.handle) {}
  ~ReplacementFile() override {
    if (open_) host::close(handle_);
    if (!temporary_.empty()) host::remove(temporary_);
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write(std::string_view bytes) override { out_.write(bytes); }

  Status finish() override {
    host::Error error = out_.flush();
    // Closed even when the flush failed, and before the rename, since a close can report a write
    // failure too. The first error is the one told, and open_ goes false either way so that the
    // destructor doesn't close the handle twice.
    host::Error closing = host::close(handle_);
    open_ = false;
    if (error == 0) error = closing;
    if (error != 0) {
      return Status::trouble(withReason("cannot write " + target_, error));
    }
    host::Error renaming = host::rename(temporary_, target_);
    if (renaming != 0 && host::refusedWhileInUse(renaming, target_)) {
      renaming = renameOnceClosed();
      // The same test again tells a wait that ran out from a retry that failed for another reason,
      // which is reported below with the host's own words.
      if (renaming != 0 && host::refusedWhileInUse(renaming, target_)) {
        return Status::trouble(
            "cannot put the new file in place as " + target_ +
            ": another program still has it open after " +
            secondsOf(inUse_.bound) +
            " (the old file is kept; try again once it is closed)");
      }
    }
    if (renaming != 0) {
      return Status::trouble(withReason(
          "cannot put the new file in place as " + target_, renaming));
    }
    // The name now belongs to no temporary file, so the destructor has nothing to remove.
    temporary_.clear();
    return Status::ok();
  }

 private:
  // Tries the rename again until it goes through, fails otherwise or the
  // bound has passed.
  host::Error renameOnceClosed() {
    if (inUse_.notice) {
      inUse_.notice(target_ + " is open in another program: waiting up to " +
                    secondsOf(inUse_.bound) + " for it to be closed");
    }
    auto deadline = std::chrono::steady_clock::now() + inUse_.bound;
    host::Error renaming = 0;
    // Pauses before each try, as the caller's rename has just been refused. The deadline is
    // checked only after a try, so even a bound of 0 gets one retry, and the last try may come a
    // pause later than the bound.
    do {
      std::this_thread::sleep_for(kInUseRetryPause);
      renaming = host::rename(temporary_, target_);
    } while (renaming != 0 && host::refusedWhileInUse(renaming, target_) &&
             std::chrono::steady_clock::now() < deadline);
    return renaming;
  }

  std::string target_;
  InUseWait inUse_;
  std::string temporary_;  // empty once it has become the target
  host::Handle handle_;
  bool open_ = true;
  BufferedWriter out_;
};

}  // namespace

std::unique_ptr<OutputFile> standardOutputFile() {
  return std::make_unique<StandardOutputFile>();
}

StatusOr<std::unique_ptr<OutputFile>> beginReplacement(const std::string& path,
                                                       InUseWait inUse) {
  // Only a file is replaced: a FIFO, a device or a socket in its place is
  // no white-pages file a host reads.
  host::PathKind kind = host::pathKind(path);
  // A path with nothing at it passes as well: the rename then creates the file.
  if (kind == host::PathKind::kDirectory || kind == host::PathKind::kOther) {
    return Status::trouble("cannot write " + path + ": it is " +
                           (kind == host::PathKind::kDirectory
                                ? "a directory"
                                : "not a regular file"));
  }
  host::Temporary temporary = host::makeTemporaryBeside(path);
  if (temporary.name.empty()) {
    return Status::trouble(withReason(
        "cannot make a new file in the directory " + temporary.directory,
        temporary.error));
  }
  return std::unique_ptr<OutputFile>(std::make_unique<ReplacementFile>(
      path, std::move(temporary), std::move(inUse)));
}

}  // namespace korvan
