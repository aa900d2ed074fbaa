#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "support/scratch_directory.h"

namespace korvan::fuzz {

void enterScratchDirectory() {
  // Never removed (the fuzzer may stop the process at any point), and held
  // by a static so that the leak check sees it still in use.
  static testing::ScratchDirectory* scratch = nullptr;
  if (scratch != nullptr) return;
  scratch = new testing::ScratchDirectory("korvan-fuzz");
  std::filesystem::current_path(scratch->path());
}

void writeScratchFile(const std::string& name, const std::uint8_t* data,
                      std::size_t size) {
  testing::writeFile(
      name, std::string_view(reinterpret_cast<const char*>(data), size));
}

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace korvan::fuzz
