// FBB WP.SYS files of any bytes: the first byte chooses whether the record
// size is told from the file or named (194 or 202), the rest is the file.
#include <sstream>

#include "fuzz_import_check.h"
#include "importers/fbb_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  std::optional<std::size_t> named;
  if (data[0] % 3 == 1) named = 194;
  if (data[0] % 3 == 2) named = 202;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::istringstream in(bytes);
  korvan::KeptEntries kept = korvan::fuzz::keptEntriesForFuzzing();
  korvan::StatusOr<const korvan::fbb::WpLayout*> layout =
      korvan::fbbLayoutOf(in, bytes.size(), named);
  if (!layout.isOk()) return 0;
  korvan::fuzz::require(bytes.size() % layout.value()->recordSize == 0,
                        "a layout only for a whole number of records");
  if (!korvan::readFbbWhitePages(in, bytes.size(), *layout.value(), kept)
           .isOk()) {
    return 0;
  }
  korvan::fuzz::checkKept(kept);
  return 0;
}
