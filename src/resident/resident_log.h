// The resident callbook's log: one line at a time, each a whole sentence in
// plain words, on standard error when the program runs.
#ifndef KORVAN_RESIDENT_RESIDENT_LOG_H_
#define KORVAN_RESIDENT_RESIDENT_LOG_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/multiplex_format.h"

namespace korvan {

using ResidentLog = std::function<void(std::string_view line)>;

// Writes "korvan-callbook: LINE" to standard error, whole, from any thread.
void logToStandardError(std::string_view line);

}  // namespace korvan

#endif  // KORVAN_RESIDENT_RESIDENT_LOG_H_
