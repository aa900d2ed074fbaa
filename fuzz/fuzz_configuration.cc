// KORVAN.CFG of any bytes: read, found missing or short, or refused with 14.
#include "common/run_error.h"
#include "driver/configuration.h"
#include "fuzz_support.h"
#include "platform/posix/file_system_posix.h"

using korvan::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  korvan::fuzz::enterScratchDirectory();
  // readConfiguration is handed neither a path nor the bytes, so the input has to be on disk
  // before the call.
  korvan::fuzz::writeScratchFile("KORVAN.CFG", data, size);
  korvan::PosixFileSystem fileSystem;
  korvan::FileTable files(fileSystem);
  try {
    std::optional<korvan::Configuration> configuration =
        korvan::readConfiguration(fileSystem, files);
    // An empty optional is an accepted outcome and leaves nothing to check.
    if (configuration) {
      for (char c : configuration->whitePagesFilePath) {
        require(c < 'a' || c > 'z', "paths are upper-cased");
      }
      // Emptiness is tested first because front() on an empty string is undefined.
      require(configuration->sysopNote.empty() ||
                  configuration->sysopNote.front() != ' ',
              "note has no leading blank");
    }
  } catch (const korvan::RunError& error) {
    // An exception of another type is not caught here and stops the fuzzer as a crash.
    require(error.number() == 14, "only an overlong line is refused");
  }
  return 0;
}
