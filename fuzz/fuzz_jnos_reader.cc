// JNOS wpages files of any bytes.
#include <sstream>

#include "fuzz_import_check.h"
#include "importers/jnos_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // The explicit size carries NUL bytes through to the reader instead of ending the text there.
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  korvan::KeptEntries kept = korvan::fuzz::keptEntriesForFuzzing();
  // Refusal is an accepted outcome, so checkKept runs only after a successful read.
  if (!korvan::readJnosWhitePages(in, kept).isOk()) return 0;
  korvan::fuzz::checkKept(kept);
  return 0;
}
