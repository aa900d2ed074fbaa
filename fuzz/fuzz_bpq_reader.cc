// BPQ WP.cfg files of any bytes, through libconfig.
#include "fuzz_import_check.h"
#include "importers/bpq_reader.h"

// Debian's libconfig++ 1.5 leaks the text it was scanning when a file ends
// inside a quoted text: the library's, not ours to fix.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libconfig++.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  korvan::KeptEntries kept = korvan::fuzz::keptEntriesForFuzzing();
  if (!korvan::readBpqWhitePages(text, kept).isOk()) return 0;
  korvan::fuzz::checkKept(kept);
  return 0;
}
