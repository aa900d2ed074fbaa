// KORVAN.CFG: four lines in the current directory. Lines 1 to 3 (the home
// directory, the white-pages file path and the working-copy path) are the
// first non-empty lines, upper-cased and trimmed; line 4, the sysop note, is
// the very next line with its leading blanks removed.
#ifndef KORVAN_DRIVER_CONFIGURATION_H_
#define KORVAN_DRIVER_CONFIGURATION_H_

#include <optional>
#include <string_view>

#include "common/file_numbers.h"
#include "common/text.h"
#include "platform/file_system.h"
#include "platform/file_table.h"

namespace korvan {

inline constexpr std::string_view kConfigurationFileName = "KORVAN.CFG";

struct Configuration {
  Text homeDirectory;
  Text whitePagesFilePath;
  Text workingCopyPath;
  Text sysopNote;
};

// Reads the configuration under file number 1. Nothing when the file is
// missing or ends before its fourth line; other failures are raised. When
// the fourth line is empty the file stays open.
std::optional<Configuration> readConfiguration(FileSystem& fileSystem,
                                               FileTable& files);

// The console message for a missing or short configuration file.
Text setupFileMessage(std::string_view lastFileOpened);

}  // namespace korvan

#endif  // KORVAN_DRIVER_CONFIGURATION_H_
