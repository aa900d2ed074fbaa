// What the fuzz targets share: a private directory to put the fuzzed bytes
// in as a file, since much of the system reads files.
#ifndef KORVAN_FUZZ_FUZZ_SUPPORT_H_
#define KORVAN_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvan::fuzz {

// Makes a fresh directory the current one, once per process.
void enterScratchDirectory();

// Writes the bytes to name in the current directory.
void writeScratchFile(const std::string& name, const std::uint8_t* data,
                      std::size_t size);

// Stops the fuzzer with a message when an invariant does not hold.
void require(bool holds, const char* what);

}  // namespace korvan::fuzz

#endif  // KORVAN_FUZZ_FUZZ_SUPPORT_H_
