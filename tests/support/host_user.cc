/*
 * Sends a line with the host's own line end, then reads the session up to an expected text, which
 * for a command is the prompt.
 */
#include "support/host_user.h"

#include <cstdlib>

namespace korvan::testing {

std::filesystem::path directoryNamedBy(const char* variable) {
  const char* directory = std::getenv(variable);
  return directory == nullptr ? std::filesystem::path()
                              : std::filesystem::path(directory);
}

std::string HostUser::send(std::string_view line, std::string_view expected,
                           std::chrono::milliseconds timeout) {
  if (!session_.sendBytes(std::string(line) + std::string(lineEnd_))) {
    // A failed send looks like a timeout to the caller: both give an empty string.
    return {};
  }
  return session_.readUntil(expected, timeout);
}

std::string HostUser::command(std::string_view line,
                              std::chrono::milliseconds timeout) {
  return send(line, prompt_, timeout);
}

}  // namespace korvan::testing
