// Text files of any bytes, read line by line as the help reply reads them.
#include "common/run_error.h"
#include "fuzz_support.h"
#include "platform/file_table.h"
#include "platform/posix/file_system_posix.h"

using korvan::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  korvan::fuzz::enterScratchDirectory();
  korvan::fuzz::writeScratchFile("TEXT.TXT", data, size);
  korvan::PosixFileSystem fileSystem;
  korvan::FileTable files(fileSystem);
  // The open stands outside the try, so a RunError from it is not caught and stops the fuzzer. The
  // 3 is the file number the calls below use.
  files.open(3, "TEXT.TXT", korvan::FileMode::kInput);
  std::size_t taken = 0;
  try {
    while (!files.atEnd(3)) {
      korvan::Text line = files.readLine(3);
      require(line.find('\0') == std::string::npos, "NUL bytes are dropped");
      require(line.find('\x1a') == std::string::npos, "Ctrl-Z ends the file");
      // The sum runs over all lines, so a reader that gave the same bytes twice would in time pass
      // the file's size.
      taken += line.size();
      require(taken <= size, "never more bytes than the file holds");
    }
  } catch (const korvan::RunError& error) {
    require(error.number() == 14, "only an overlong line is refused");
  }
  return 0;
}
