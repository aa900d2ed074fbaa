/*
 * Splits one stream two ways: bytes written to stream() reach errors_ at once through xsputn,
 * while line_ gathers them until a line feed lets appendLine put the finished line in the file. A
 * LogCopy is made through open, so its file is open before the first byte arrives.
 */
#include "adapters/log_copy.h"

#include <cerrno>
#include <cstring>

namespace korvan {

StatusOr<std::unique_ptr<LogCopy>> LogCopy::open(std::string_view file,
                                                 std::ostream& errors) {
  // Cleared first, so that an error left by an earlier call is not told as the reason.
  errno = 0;
  std::ofstream out(Text(file), std::ios::binary | std::ios::app);
  if (!out) {
    return Status::trouble(
        "--log " + Text(file) + ": cannot be opened to append" +
        (errno != 0 ? ": " + Text(std::strerror(errno)) : Text()));
  }
  return std::unique_ptr<LogCopy>(new LogCopy(errors, std::move(out)));
}

LogCopy::LogCopy(std::ostream& errors, std::ofstream file)
    : errors_(errors), file_(std::move(file)), stream_(this) {}

LogCopy::int_type LogCopy::overflow(int_type byte) {
  // Anything but eof tells the stream that all went well; an eof here carries no byte to write.
  if (traits_type::eq_int_type(byte, traits_type::eof())) return 0;
  char c = traits_type::to_char_type(byte);
  xsputn(&c, 1);
  return byte;
}

std::streamsize LogCopy::xsputn(const char* bytes, std::streamsize count) {
  errors_.write(bytes, count);
  for (std::string_view rest(bytes, static_cast<std::size_t>(count));
       !rest.empty();) {
    std::size_t end = rest.find('\n');
    std::size_t taken = end == std::string_view::npos ? rest.size() : end + 1;
    line_.append(rest.substr(0, taken));
    rest.remove_prefix(taken);
    if (end != std::string_view::npos) appendLine();
  }
  return count;
}

int LogCopy::sync() {
  errors_.flush();
  return 0;
}

// A line the file cannot take is lost to it alone: standard error has it.
void LogCopy::appendLine() {
  file_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  file_.flush();
  // A failed write leaves the stream refusing all later ones; cleared, it tries the next line
  // afresh.
  file_.clear();
  line_.clear();
}

}  // namespace korvan
