#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_names_posix.h"
#include "platform/output_file.h"
#include "platform/system_calls_posix.h"

namespace korvan {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

Text withReason(const Text& what, int err) {
  return what + ": " + std::strerror(err);
}

std::string baseNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes every byte or gives the error.
int writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t done = systemCalls().write(fd, bytes, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return EIO;
    bytes += done;
    size -= static_cast<std::size_t>(done);
  }
  return 0;
}

// Collects bytes into large writes and keeps the first failure.
class BufferedDescriptor {
 public:
  explicit BufferedDescriptor(int fd) : fd_(fd) {
    buffer_.reserve(kBufferBytes);
  }

  void write(std::string_view bytes) {
    if (error_ != 0) return;
    if (buffer_.size() + bytes.size() > kBufferBytes) flush();
    if (bytes.size() >= kBufferBytes) {
      if (error_ == 0) error_ = writeAll(fd_, bytes.data(), bytes.size());
      return;
    }
    buffer_.append(bytes);
  }
  // 0 when every byte reached the descriptor, else the first error.
  int flush() {
    if (error_ == 0 && !buffer_.empty()) {
      error_ = writeAll(fd_, buffer_.data(), buffer_.size());
    }
    buffer_.clear();
    return error_;
  }

 private:
  int fd_;
  std::string buffer_;
  int error_ = 0;
};

class StandardOutputFile : public OutputFile {
 public:
  StandardOutputFile() : out_(STDOUT_FILENO) {}
  void write(std::string_view bytes) override { out_.write(bytes); }
  std::optional<Text> finish() override {
    if (int err = out_.flush()) {
      return withReason("cannot write standard output", err);
    }
    return std::nullopt;
  }

 private:
  BufferedDescriptor out_;
};

class ReplacementFile : public OutputFile {
 public:
  ReplacementFile(std::string target, std::string temporary, int fd)
      : target_(std::move(target)),
        temporary_(std::move(temporary)),
        fd_(fd),
        out_(fd) {}
  ~ReplacementFile() override {
    if (fd_ >= 0) systemCalls().close(fd_);
    if (!temporary_.empty()) systemCalls().unlink(temporary_.c_str());
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write(std::string_view bytes) override { out_.write(bytes); }

  std::optional<Text> finish() override {
    int err = out_.flush();
    if (systemCalls().close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (err != 0) return withReason("cannot write " + target_, err);
    if (systemCalls().rename(temporary_.c_str(), target_.c_str()) != 0) {
      return withReason("cannot put the new file in place as " + target_,
                        errno);
    }
    temporary_.clear();
    return std::nullopt;
  }

 private:
  std::string target_;
  std::string temporary_;  // empty once it has become the target
  int fd_;
  BufferedDescriptor out_;
};

// The mode the new file gets: the replaced file's, or a new file's.
mode_t modeFor(const std::string& target) {
  struct stat info;
  // A target that is missing or not a regular file gets a new file's mode.
  if (systemCalls().stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    return info.st_mode & 07777;
  }
  // umask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
  // gives 0666 & ~022 = 0644.
  mode_t mask = systemCalls().umask(0);
  systemCalls().umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<OutputFile> standardOutputFile() {
  return std::make_unique<StandardOutputFile>();
}

ReplacementStart beginReplacement(const std::string& path) {
  ReplacementStart start;
  struct stat info;
  if (systemCalls().stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    start.failure = "cannot write " + path + ": it is a directory";
    return start;
  }
  std::string directory = directoryOf(path);
  std::string temporary =
      directory + "/." + baseNameOf(path) + ".korvan-wp-XXXXXX";
  int fd = systemCalls().mkstemp(temporary.data());
  if (fd < 0) {
    start.failure = withReason(
        "cannot make a new file in the directory " + directory, errno);
    return start;
  }
  systemCalls().fchmod(fd, modeFor(path));
  start.file = std::make_unique<ReplacementFile>(path, temporary, fd);
  return start;
}

bool standardOutputIsTerminal() {
  return systemCalls().isatty(STDOUT_FILENO) == 1;
}

}  // namespace korvan
