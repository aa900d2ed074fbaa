#include <windows.h>

#include <string>

#include "platform/dos_names_win32.h"
#include "platform/output_file.h"
#include "platform/system_calls_win32.h"

namespace korvan {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;
constexpr int kTemporaryNameTries = 100;

Text withReason(const Text& what, DWORD error) {
  char* text = nullptr;
  DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  Text reason = size > 0 ? Text(text, size) : "error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.')) {
    reason.pop_back();
  }
  return what + ": " + reason;
}

// Writes every byte or gives the error.
DWORD writeAll(HANDLE handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!systemCalls().writeFile(handle, bytes, chunk, &put, nullptr)) {
      return GetLastError();
    }
    if (put == 0) return ERROR_WRITE_FAULT;
    bytes += put;
    size -= put;
  }
  return ERROR_SUCCESS;
}

// Collects bytes into large writes and keeps the first failure.
class BufferedHandle {
 public:
  explicit BufferedHandle(HANDLE handle) : handle_(handle) {
    buffer_.reserve(kBufferBytes);
  }
  void write(std::string_view bytes) {
    if (error_ != ERROR_SUCCESS) return;
    if (buffer_.size() + bytes.size() > kBufferBytes) flush();
    if (bytes.size() >= kBufferBytes) {
      if (error_ == ERROR_SUCCESS) {
        error_ = writeAll(handle_, bytes.data(), bytes.size());
      }
      return;
    }
    buffer_.append(bytes);
  }
  DWORD flush() {
    if (error_ == ERROR_SUCCESS && !buffer_.empty()) {
      error_ = writeAll(handle_, buffer_.data(), buffer_.size());
    }
    buffer_.clear();
    return error_;
  }

 private:
  HANDLE handle_;
  std::string buffer_;
  DWORD error_ = ERROR_SUCCESS;
};

class StandardOutputFile : public OutputFile {
 public:
  StandardOutputFile() : out_(GetStdHandle(STD_OUTPUT_HANDLE)) {}
  void write(std::string_view bytes) override { out_.write(bytes); }
  std::optional<Text> finish() override {
    if (DWORD err = out_.flush()) {
      return withReason("cannot write standard output", err);
    }
    return std::nullopt;
  }

 private:
  BufferedHandle out_;
};

class ReplacementFile : public OutputFile {
 public:
  ReplacementFile(std::string target, std::wstring temporary, HANDLE handle)
      : target_(std::move(target)),
        temporary_(std::move(temporary)),
        handle_(handle),
        out_(handle) {}
  ~ReplacementFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) systemCalls().closeHandle(handle_);
    if (!temporary_.empty()) systemCalls().deleteFile(temporary_.c_str());
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write(std::string_view bytes) override { out_.write(bytes); }

  std::optional<Text> finish() override {
    DWORD err = out_.flush();
    if (!systemCalls().closeHandle(handle_) && err == ERROR_SUCCESS) {
      err = GetLastError();
    }
    handle_ = INVALID_HANDLE_VALUE;
    if (err != ERROR_SUCCESS) return withReason("cannot write " + target_, err);
    if (!systemCalls().moveFile(temporary_.c_str(), wideName(target_).c_str(),
                                MOVEFILE_REPLACE_EXISTING)) {
      return withReason("cannot put the new file in place as " + target_,
                        GetLastError());
    }
    temporary_.clear();
    return std::nullopt;
  }

 private:
  std::string target_;
  std::wstring temporary_;  // empty once it has become the target
  HANDLE handle_;
  BufferedHandle out_;
};

}  // namespace

std::unique_ptr<OutputFile> standardOutputFile() {
  return std::make_unique<StandardOutputFile>();
}

ReplacementStart beginReplacement(const std::string& path) {
  ReplacementStart start;
  std::wstring target = wideName(path);
  DWORD attributes = systemCalls().getFileAttributes(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    start.failure = "cannot write " + path + ": it is a directory";
    return start;
  }
  DWORD error = ERROR_SUCCESS;
  for (int i = 0; i < kTemporaryNameTries; ++i) {
    std::wstring temporary = target + L".korvan-wp-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(i) + L".tmp";
    HANDLE handle =
        systemCalls().createFile(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      start.file = std::make_unique<ReplacementFile>(path, temporary, handle);
      return start;
    }
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS) break;
  }
  start.failure = withReason(
      "cannot make a new file in the directory " + directoryPartOf(path),
      error);
  return start;
}

bool standardOutputIsTerminal() {
  DWORD mode = 0;
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode) != 0;
}

}  // namespace korvan
