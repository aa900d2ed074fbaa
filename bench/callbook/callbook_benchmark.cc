// The resident callbook over a generated ULS EN.dat of 1 000 000 licences:
// loading the database, a lookup in memory, and whole lookups as korvan
// makes them (installation check, both requests) through the socket of a
// running korvan-callbook. The memory counters are those of that program
// once it serves the whole file. Files live in a temporary directory that is
// removed at the end.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "callbook/callbook.h"
#include "common/text.h"
#include "platform/posix/multiplex_posix.h"
#include "platform/process.h"
#include "resident/callbook_database.h"
#include "support/background_program.h"
#include "support/program_runner.h"
#include "support/scratch_directory.h"

namespace korvan {
namespace {

constexpr std::int64_t kLicences = 1000000;

// Fictional first names; every 16th licence is a club with only an entity
// name.
constexpr std::array<const char*, 8> kFirstNames = {
    "QUENTIN", "QUILLA", "QUORRA", "QUINLAN",
    "QUIMBY",  "QUISTA", "QUENBY", "QUELLA"};

// Q, a digit, four letters: distinct for the first 4 569 760 numbers.
std::string callSignOf(std::int64_t number) {
  std::string call = "Q";
  call += static_cast<char>('0' + number % 10);
  number /= 10;
  std::string letters(4, 'A');
  for (int i = 3; i >= 0; --i) {
    letters[i] = static_cast<char>('A' + number % 26);
    number /= 26;
  }
  return call + letters;
}

std::string enRecord(std::int64_t number) {
  std::string id = std::to_string(9000000 + number);
  std::string call = callSignOf(number);
  bool club = number % 16 == 15;
  std::string first = club ? "" : kFirstNames[number % kFirstNames.size()];
  std::string entity =
      club ? call + " QUARRY RADIO CLUB" : "QUEST" + call + ", " + first;
  return "EN|" + id + "|||" + call + "|L|L" + id + "|" + entity + "|" + first +
         "|Q|QUEST" + call + "|||||" + std::to_string(number % 9999) +
         " EXAMPLE WAY|NOWHERE|ZZ|00000|||000|00" + id + "|" +
         (club ? "B" : "I") + "|||||\r\n";
}

class BenchFiles {
 public:
  const std::filesystem::path& directory() const { return scratch_.path(); }

  // The EN.dat of the given number of licences, made on first use.
  const std::string& enDat(std::int64_t licences) {
    auto found = files_.find(licences);
    if (found != files_.end()) return found->second;
    std::string path =
        (scratch_.path() / ("EN" + std::to_string(licences) + ".dat")).string();
    std::ofstream out(path, std::ios::binary);
    std::string block;
    for (std::int64_t n = 0; n < licences; ++n) {
      block += enRecord(n);
      if (block.size() > (1 << 20)) {
        out << block;
        block.clear();
      }
    }
    out << block;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
    return files_[licences] = path;
  }

 private:
  testing::ScratchDirectory scratch_{"korvan-bench"};
  std::map<std::int64_t, std::string> files_;
};

BenchFiles& benchFiles() {
  static BenchFiles files;
  return files;
}

CallbookDatabase loadEnDat(const std::string& path) {
  std::ifstream input(path, std::ios::binary);
  return loadCallbookDatabase(input, CallbookFormat::kUls,
                              [](std::size_t, std::string_view) {});
}

void BM_LoadEnDat(benchmark::State& state) {
  const std::string& path = benchFiles().enDat(state.range(0));
  std::size_t entries = 0;
  for (auto _ : state) {
    CallbookDatabase database = loadEnDat(path);
    entries = database.size();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_NameForInMemory(benchmark::State& state) {
  static const CallbookDatabase database =
      loadEnDat(benchFiles().enDat(kLicences));
  std::int64_t n = 0;
  for (auto _ : state) {
    std::string call = callSignOf((n++ * 7919) % kLicences);
    benchmark::DoNotOptimize(database.nameFor(call));
  }
}

// A running korvan-callbook serving the 1M file from the bench directory.
class RunningCallbook {
 public:
  RunningCallbook() {
    std::filesystem::path runtime = benchFiles().directory() / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    socketDirectory_ = (runtime / "korvan").string();
    testing::ProgramOptions options;
    options.directory = benchFiles().directory().string();
    options.environment["XDG_RUNTIME_DIR"] = runtime.string();
    program_ = std::make_unique<testing::BackgroundProgram>(
        testing::builtProgram("korvan-callbook"),
        std::vector<std::string>{"--format", "uls", "--db",
                                 benchFiles().enDat(kLicences)},
        options);
    if (!program_->waitForError("serving multiplex id", 1,
                                std::chrono::seconds(60))) {
      throw std::runtime_error("korvan-callbook did not start: " +
                               program_->standardError());
    }
  }
  ~RunningCallbook() {
    program_->signal(SIGTERM);
    program_->wait();
  }

  const std::string& socketDirectory() const { return socketDirectory_; }

  // A "Name: value kB" line of the program's /proc status, in megabytes.
  double statusMegabytes(const std::string& name) const {
    std::ifstream status("/proc/" + std::to_string(program_->pid()) +
                         "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(name + ":", 0) == 0) {
        return std::stod(line.substr(name.size() + 1)) / 1024.0;
      }
    }
    return 0;
  }

  // The load time the program logged ("... in 1.23 s").
  double loadSeconds() const {
    std::istringstream log(program_->standardError());
    std::string line;
    while (std::getline(log, line)) {
      std::size_t in = line.find(" in ");
      if (line.find("loaded ") != std::string::npos &&
          in != std::string::npos) {
        return std::stod(line.substr(in + 4));
      }
    }
    return 0;
  }

 private:
  std::unique_ptr<testing::BackgroundProgram> program_;
  std::string socketDirectory_;
};

RunningCallbook& runningCallbook() {
  static RunningCallbook callbook;
  return callbook;
}

class NoSamapi : public Process {
 public:
  Text environmentValue(std::string_view) override { return Text(); }
  std::int64_t freeMemory() override { return 1 << 20; }
};

// One whole lookup as one korvan run makes it: a fresh transport, the
// installation check, the preliminary request and the call-sign request.
void lookUpThroughSocket(benchmark::State& state, bool known) {
  RunningCallbook& callbook = runningCallbook();
  NoSamapi process;
  std::int64_t n = 0;
  std::int64_t named = 0;
  for (auto _ : state) {
    MultiplexPosix multiplex(callbook.socketDirectory());
    Text name = known ? callSignOf((n++ * 7919) % kLicences) : "Q9UNKNOWN";
    lookUpCallbookName(process, multiplex, name);
    named += name.empty() ? 0 : 1;
  }
  if (known && named != state.iterations()) {
    state.SkipWithError("a known call sign got no name");
  }
  state.counters["server_load_s"] = callbook.loadSeconds();
  state.counters["server_rss_MB"] = callbook.statusMegabytes("VmRSS");
  state.counters["server_peak_MB"] = callbook.statusMegabytes("VmHWM");
}

void BM_LookUpKnownCallSignThroughSocket(benchmark::State& state) {
  lookUpThroughSocket(state, true);
}
void BM_LookUpUnknownCallSignThroughSocket(benchmark::State& state) {
  lookUpThroughSocket(state, false);
}

BENCHMARK(BM_LoadEnDat)
    ->Arg(kLicences)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameForInMemory);
BENCHMARK(BM_LookUpKnownCallSignThroughSocket)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookUpUnknownCallSignThroughSocket)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvan
