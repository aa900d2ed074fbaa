// The adapters' log as a test reads it: each line that begins with the
// time stamp of the log lines ("2027-01-02 13:25:07Z ") without it, so that
// a test can compare what the line says.
#ifndef KORVAN_TESTS_SUPPORT_LOG_LINES_H_
#define KORVAN_TESTS_SUPPORT_LOG_LINES_H_

#include <cctype>
#include <string>
#include <string_view>

namespace korvan::testing {

// Whether text begins with "YYYY-MM-DD HH:MM:SSZ ".
inline bool startsWithTimeStamp(std::string_view text) {
  constexpr std::string_view kShape = "dddd-dd-dd dd:dd:ddZ ";
  if (text.size() < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

inline std::string withoutTimeStamps(std::string_view log) {
  constexpr std::size_t kStampSize = 21;
  std::string kept;
  bool lineStart = true;
  while (!log.empty()) {
    if (lineStart && startsWithTimeStamp(log)) log.remove_prefix(kStampSize);
    if (log.empty()) break;
    lineStart = log.front() == '\n';
    kept += log.front();
    log.remove_prefix(1);
  }
  return kept;
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_LOG_LINES_H_
