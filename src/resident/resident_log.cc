/*
 * Builds the whole line before taking a process-wide lock, so that lines logged from several
 * threads do not mix.
 */
#include "resident/resident_log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace korvan {

void logToStandardError(std::string_view line) {
  static std::mutex mutex;
  std::string text = "korvan-callbook: ";
  text.append(line);
  text += '\n';
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace korvan
