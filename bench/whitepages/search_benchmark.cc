// The search core over generated white-pages files: whole searches as korvan
// makes them (open, block-wise backward reading, tally, sort, listing), and
// the tally alone over records already in memory. Files are generated once
// per run into a temporary directory and removed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_table.h"
#include "platform/posix/file_system_posix.h"
#include "support/scratch_directory.h"
#include "whitepages/record_generator.h"
#include "whitepages/search.h"
#include "whitepages/tally_table.h"
#include "whitepages/whitepages_format.h"

namespace korvan {
namespace {

class BenchFiles {
 public:
  // The file of the given number of records, made on first use.
  const std::string& whitePages(std::uint64_t records) {
    auto found = files_.find(records);
    if (found != files_.end()) return found->second;
    std::string path =
        (scratch_.path() / ("WP" + std::to_string(records) + ".DAT")).string();
    std::ofstream out(path, std::ios::binary);
    GeneratorSettings settings;
    settings.records = records;
    generateWhitePages(settings, [&](std::string_view block) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    });
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
    return files_[records] = path;
  }

  std::string reply() const { return (scratch_.path() / "B.OUT").string(); }

 private:
  testing::ScratchDirectory scratch_{"korvan-bench"};
  std::map<std::uint64_t, std::string> files_;
};

BenchFiles& benchFiles() {
  static BenchFiles files;
  return files;
}

void searchFile(benchmark::State& state, const Text& commandWord,
                const Text& argument) {
  auto records = static_cast<std::uint64_t>(state.range(0));
  SearchRequest request{benchFiles().whitePages(records), benchFiles().reply(),
                        "Q1ABC"};
  PosixFileSystem fileSystem;
  FileTable files(fileSystem);
  for (auto _ : state) {
    searchWhitePages(files, request, commandWord, argument);
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(records));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(records * kRecordSize));
}

void BM_SearchAllAtAddresses(benchmark::State& state) {
  searchFile(state, "AT", "");
}
void BM_SearchToAddressesOfTypeU(benchmark::State& state) {
  searchFile(state, "TO", "U");
}

// The per-record work alone: key, status and type tests and tally, over
// records already in memory, visited from the last one to record 2.
void BM_TallyRecordsInMemory(benchmark::State& state) {
  auto records = static_cast<std::uint64_t>(state.range(0));
  std::vector<char> bytes;
  GeneratorSettings settings;
  settings.records = records;
  generateWhitePages(settings, [&](std::string_view block) {
    bytes.insert(bytes.end(), block.begin(), block.end());
  });
  const AddressKeyReader keys(kAtAddressField);
  for (auto _ : state) {
    TallyTable table;
    for (std::uint64_t n = records; n >= 2; --n) {
      RecordBytes record(bytes.data() + (n - 1) * kRecordSize, kRecordSize);
      AddressKey current = AddressKey{0} - (recordByte(record, kStatusOffset) <=
                                            kHighestCurrentStatus);
      AddressKey key = keys.key(record);
      table.count((key & current) | (kBlankAddressKey & ~current));
    }
    benchmark::DoNotOptimize(table.sortedEntries());
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(records));
}

BENCHMARK(BM_SearchAllAtAddresses)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchToAddressesOfTypeU)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallyRecordsInMemory)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvan
