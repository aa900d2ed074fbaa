/*
 * Builds path texts with the quoting and separator that hostWords() gives.
 */
#include "platform/host_words.h"

namespace korvan {

std::string pathInCommand(std::string_view path) {
  if (!hostWords().quotedPaths) return std::string(path);
  return "\"" + std::string(path) + "\"";
}

std::string pathJoined(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  char separator = hostWords().directorySeparator;
  // A closing / counts on every host: "c:/" and "x" give "c:/x".
  if (!joined.empty() && joined.back() != separator && joined.back() != '/') {
    joined += separator;
  }
  return joined.append(name);
}

}  // namespace korvan
