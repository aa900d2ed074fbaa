// korvan-wp: the white-pages file tool. make turns the text form into a
// binary file, dump prints a file in the text form, gen writes a synthetic
// file. The forms themselves live in the core library; this is the commands'
// arguments and their input and output.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/version.h"
#include "whitepages/record_generator.h"
#include "whitepages/record_text.h"
#include "whitepages/whitepages_format.h"

namespace korvan {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;
constexpr std::size_t kOutputBlock = 1 << 20;

constexpr std::string_view kUsage =
    R"(Usage: korvan-wp make [TEXT]      binary file from the text form
       korvan-wp dump FILE        print every record in the text form
       korvan-wp gen --records N [--seed S] [--keys K]
                                  a synthetic file of N records
       korvan-wp --help | --version
)";

constexpr std::string_view kCommandHelp = R"(
make reads TEXT, or standard input when TEXT is not given, and writes the
binary file to standard output. Nothing is written unless every line is
well-formed; a malformed line is reported with its line number.

dump prints FILE record by record, record 1 first, after a comment line
that gives the file's length.

gen writes N records of 272 bytes to standard output, the same bytes for the
same S (default 1). AT and TO addresses are drawn at random from K distinct
addresses of each kind (1 to 1000000, default 300); seven records in eight
are current (status 0 to 33), the others have status 34 to 255; the types
are U, B, P, u and 1. One record in 32 has no TO address, one in 32 no AT
address.

make and gen refuse to write to a terminal: redirect standard output.

)";

int fail(const std::string& message, int code = kFailure) {
  std::cerr << "korvan-wp: " << message << "\n";
  return code;
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

// Writes bytes to standard output, remembering the first failure.
class Output {
 public:
  void write(std::string_view bytes) {
    if (failed_) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
      failed_ = errno != 0 ? errno : EIO;
    }
  }
  // 0 when everything reached its destination, else the error.
  int finish() {
    if (!failed_ && std::fflush(stdout) != 0) failed_ = errno;
    return failed_;
  }

 private:
  int failed_ = 0;
};

int finishOutput(Output& output) {
  if (int err = output.finish()) {
    return fail(std::string("cannot write standard output: ") +
                std::strerror(err));
  }
  return kSuccess;
}

// Nothing when the stream cannot be read to its end (a directory, say: the
// library then throws rather than set the stream bad).
std::optional<std::string> readWhole(std::istream& in) {
  try {
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    return bytes;
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}

int refuseTerminal() {
  return fail(
      "refusing to write a binary file to a terminal; "
      "redirect standard output",
      kUsageError);
}

int makeFile(const std::vector<std::string_view>& args) {
  if (args.size() > 1) return fail("make takes at most one TEXT", kUsageError);
  if (standardOutputIsTerminal()) return refuseTerminal();
  std::string source = args.empty() ? "standard input" : std::string(args[0]);
  std::optional<std::string> text;
  if (args.empty()) {
    text = readWhole(std::cin);
  } else {
    std::ifstream in(source, std::ios::binary);
    if (in) text = readWhole(in);
  }
  if (!text) return fail("cannot read " + source);
  ParsedRecordText parsed = parseRecordText(*text);
  if (parsed.problem) {
    return fail(source + ", line " + std::to_string(parsed.problem->line) +
                ": " + parsed.problem->message);
  }
  Output output;
  std::string block;
  for (const RecordImage& image : parsed.records) {
    appendRecordFileBytes(image, block);
    if (block.size() >= kOutputBlock) {
      output.write(block);
      block.clear();
    }
  }
  output.write(block);
  return finishOutput(output);
}

int dumpFile(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return fail("dump takes one FILE", kUsageError);
  std::string name(args[0]);
  // Only a regular file has a length that says how many records it holds.
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) {
    return fail("cannot open " + name + ": not a regular file");
  }
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return fail("cannot open " + name);
  auto length = static_cast<std::uint64_t>(in.tellg());
  in.seekg(0);
  Output output;
  output.write(dumpHeaderLine(name, length) + "\n");
  std::vector<char> block(4096 * kRecordSize);
  std::string lines;
  for (std::uint64_t done = 0; done < length;) {
    std::size_t size = static_cast<std::size_t>(
        std::min<std::uint64_t>(block.size(), length - done));
    if (!in.read(block.data(), static_cast<std::streamsize>(size))) {
      return fail("cannot read " + name);
    }
    for (std::size_t at = 0; at < size; at += kRecordSize) {
      RecordBuffer record{};
      std::size_t recordSize = std::min(kRecordSize, size - at);
      std::copy_n(block.data() + at, recordSize, record.begin());
      lines += formatRecordLine(recordImageOf(record, recordSize));
      lines += '\n';
    }
    output.write(lines);
    lines.clear();
    done += size;
  }
  return finishOutput(output);
}

// A whole number in decimal digits, from lowest to highest.
std::optional<std::uint64_t> optionNumber(std::string_view text,
                                          std::uint64_t lowest,
                                          std::uint64_t highest) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

struct GenOption {
  std::string_view name;
  std::uint64_t lowest;
  std::uint64_t highest;
  std::optional<std::uint64_t> value;
};

int generateFile(const std::vector<std::string_view>& args) {
  GenOption options[] = {
      {"--records", 0, 1ull << 32, std::nullopt},
      {"--seed", 0, ~0ull >> 1, std::nullopt},
      {"--keys", 1, GeneratorSettings::kMostKeys, std::nullopt},
  };
  for (std::size_t i = 0; i < args.size(); i += 2) {
    GenOption* option = nullptr;
    for (GenOption& o : options) {
      if (o.name == args[i]) option = &o;
    }
    if (option == nullptr) {
      return fail("gen: unknown option " + std::string(args[i]), kUsageError);
    }
    if (i + 1 == args.size()) {
      return fail("gen: " + std::string(args[i]) + " needs a number",
                  kUsageError);
    }
    option->value = optionNumber(args[i + 1], option->lowest, option->highest);
    if (!option->value) {
      return fail("gen: " + std::string(args[i]) +
                      " takes a whole number from " +
                      std::to_string(option->lowest) + " to " +
                      std::to_string(option->highest),
                  kUsageError);
    }
  }
  if (!options[0].value) return fail("gen: --records N is needed", kUsageError);
  if (standardOutputIsTerminal()) return refuseTerminal();
  GeneratorSettings settings;
  settings.records = *options[0].value;
  if (options[1].value) settings.seed = *options[1].value;
  if (options[2].value) {
    settings.keys = static_cast<std::uint32_t>(*options[2].value);
  }
  Output output;
  generateWhitePages(settings,
                     [&](std::string_view block) { output.write(block); });
  return finishOutput(output);
}

int run(const std::vector<std::string_view>& args) {
  if (args.empty()) {
    std::cerr << kUsage;
    return kUsageError;
  }
  std::string_view command = args[0];
  std::vector<std::string_view> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") {
    std::cout << kUsage << kCommandHelp << recordTextDescription();
    return std::cout.flush() ? kSuccess : kFailure;
  }
  if (command == "--version") {
    std::cout << "korvan-wp " KORVAN_VERSION "\n";
    return std::cout.flush() ? kSuccess : kFailure;
  }
  if (command == "make") return makeFile(rest);
  if (command == "dump") return dumpFile(rest);
  if (command == "gen") return generateFile(rest);
  std::cerr << "korvan-wp: unknown command " << command << "\n" << kUsage;
  return kUsageError;
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return korvan::run(args);
}
