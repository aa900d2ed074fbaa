/*
 * Reads the setup file line by line under one file number and gives nothing as soon as a line is
 * lacking. Empty lines are skipped before each of the three paths but not before the note, so an
 * empty line right after the third path is itself the note.
 */
#include "driver/configuration.h"

namespace korvan {
namespace {

constexpr int kFile = kConfigurationFileNumber;

// The next line, or nothing when the file has ended.
std::optional<Text> nextLine(FileTable& files) {
  if (files.atEnd(kFile)) return std::nullopt;
  return files.readLine(kFile);
}

// The first non-empty line, upper-cased and trimmed.
std::optional<Text> nextPathLine(FileTable& files) {
  for (;;) {
    std::optional<Text> line = nextLine(files);
    if (!line) return std::nullopt;
    // Emptiness is tested before trimming, so a line of blanks counts as a path line and gives an
    // empty path.
    if (!line->empty()) return trim(upperCase(*line));
  }
}

}  // namespace

std::optional<Configuration> readConfiguration(FileSystem& fileSystem,
                                               FileTable& files) {
  if (fileSystem.findNormalFile(kConfigurationFileName).empty()) {
    return std::nullopt;
  }
  files.open(kFile, kConfigurationFileName, FileMode::kInput);
  Configuration configuration;
  for (Text* value :
       {&configuration.homeDirectory, &configuration.whitePagesFilePath,
        &configuration.workingCopyPath}) {
    std::optional<Text> line = nextPathLine(files);
    if (!line) return std::nullopt;
    *value = std::move(*line);
  }
  std::optional<Text> note = nextLine(files);
  // This return, like the one in the loop, leaves the file number open.
  if (!note) return std::nullopt;
  // A note of blanks alone takes this branch too: it is stored empty, but the file is closed.
  if (!note->empty()) {
    configuration.sysopNote = trimLeft(*note);
    files.close(kFile);
  }
  return configuration;
}

Text setupFileMessage(std::string_view lastFileOpened) {
  return "*** Korvan ERROR *** Bad or missing setup file, have you edited " +
         Text(lastFileOpened) + " ?";
}

}  // namespace korvan
