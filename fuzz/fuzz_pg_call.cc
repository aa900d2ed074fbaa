// A PG program's arguments, as FBB and BPQ give them to korvan-pg: the
// bytes split at NUL into arguments give a call sign of letters and digits,
// a level, and words without blanks or line ends, or a refusal; words that
// ask for a request make a request line that scans back into its fields.
#include <string>
#include <string_view>
#include <vector>

#include "adapters/pg_program.h"
#include "adapters/request_words.h"
#include "driver/request_line.h"
#include "fuzz_support.h"

using korvan::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  for (std::size_t start = 0; start <= bytes.size();) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    arguments.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  korvan::StatusOr<korvan::PgCall> reading = korvan::readPgCall(arguments);
  require(reading.isOk() || reading.status().words() != "trouble",
          "a call or a problem in words");
  if (!reading.isOk()) return 0;
  const korvan::PgCall& call = reading.value();
  require(korvan::callSignOf(call.callSign) == call.callSign,
          "the call sign is its own call sign");
  std::vector<std::string_view> words;
  for (const korvan::Text& word : call.words) {
    require(!word.empty() && word.find_first_of(" \t\r\n") == std::string::npos,
            "words hold no blank or line end");
    words.push_back(word);
  }
  korvan::UserWords meaning = korvan::readUserWords(words);
  if (meaning.meaning != korvan::WordsMeaning::kRequest) return 0;
  korvan::RequestFields fields =
      korvan::scanRequestLine(korvan::readRequestLine(
          korvan::requestLineFor("K1N1", call.callSign, meaning.request)));
  require(fields.answerable && fields.callSign == call.callSign &&
              fields.commandWord == meaning.request.commandWord &&
              fields.argument == meaning.request.argument,
          "the request line scans back into its fields");
  return 0;
}
