// The resident callbook's database file and its answers: bytes loaded as a
// database, then every line's first word asked for through the resident's
// interrupt. Input: one byte (bit 0: 0 text, 1 ULS), then the file.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "callbook/callbook.h"
#include "common/text.h"
#include "fuzz_support.h"
#include "resident/callbook_database.h"
#include "resident/resident_callbook.h"

using korvan::fuzz::require;

namespace {

// Loads the bytes as a callbook database and compares it with a plain map built from the same
// lines. The map gives the expected number of entries and the name for each call sign, which is
// looked up in both upper and lower case. One entry is then also asked for through the resident
// callbook's interrupt, to check the bytes laid down in the reply.
constexpr std::size_t kReplySize = 600;
constexpr std::size_t kNameOffset = 70;

// The cut name the database must serve for every call sign, last line wins.
std::map<std::string, std::string> expectedNames(std::string_view file,
                                                 bool uls) {
  // Keyed by the upper-case call sign, so lines for q1abc and Q1ABC share one entry and the later
  // name replaces the earlier, even if it is empty.
  std::map<std::string, std::string> expected;
  std::istringstream input{std::string(file)};
  std::string line;
  while (std::getline(input, line)) {
    // getline removes only the LF, so a line ended by CR LF still carries its CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    korvan::DatabaseLine parsed =
        uls ? korvan::parseUlsLine(line) : korvan::parseTextLine(line);
    if (parsed.kind != korvan::DatabaseLine::Kind::kEntry) continue;
    require(!parsed.callSign.empty(), "an entry has a call sign");
    require(parsed.callSign.size() <= korvan::kLongestCallSign,
            "an entry's call sign fits before the name field");
    // The cut comes before the trim, since cutting can leave a blank at the end: "ALBERTINAS ROSE"
    // cut to 11 bytes ends in one.
    std::string name =
        korvan::trimRight(parsed.name.substr(0, korvan::kServedNameLength));
    expected[korvan::upperCase(parsed.callSign)] = name;
  }
  return expected;
}

void checkReply(const korvan::CallbookDatabase& database,
                const std::string& callSign, const std::string& name) {
  auto served = std::make_shared<korvan::CallbookDatabase>(database);
  korvan::ResidentCallbook callbook(0x99, served);
  std::string request = korvan::callSignRequest(callSign);
  std::string reply(kReplySize, ' ');
  korvan::RegisterSet in;
  // The high byte must equal the id 99h given to the callbook above; the low byte 01h marks a
  // request.
  in.ax = 0x9901;
  korvan::RegisterSet out;
  callbook.callInterrupt(in, out, request, reply);
  require(out == in, "a request leaves the registers");
  require(reply.compare(0, callSign.size(), korvan::upperCase(callSign)) == 0,
          "the call sign at byte 0");
  require(reply.compare(kNameOffset, name.size(), name) == 0 &&
              reply[kNameOffset + name.size()] == '\0',
          "the name at byte 70, ended by 00h");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1) return 0;
  bool uls = (data[0] & 1) != 0;
  std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::istringstream input{std::string(file)};
  // Starting at 0 with a strict comparison means line numbers count from 1 and no line is reported
  // twice.
  std::size_t lastBadLine = 0;
  korvan::CallbookDatabase database = korvan::loadCallbookDatabase(
      input, uls ? korvan::CallbookFormat::kUls : korvan::CallbookFormat::kText,
      [&](std::size_t line, std::string_view problem) {
        require(line > lastBadLine, "bad lines are reported in order");
        require(!problem.empty(), "a bad line says why");
        lastBadLine = line;
      });
  std::map<std::string, std::string> expected = expectedNames(file, uls);
  require(database.size() == expected.size(), "one entry per call sign");
  for (const auto& [callSign, name] : expected) {
    require(database.nameFor(callSign) == name, "the last entry's name");
    require(database.nameFor(korvan::lowerCase(callSign)) == name,
            "call signs match in either case");
  }
  if (!expected.empty()) {
    // Only the first call sign in map order takes this path, as checkReply copies the whole
    // database. Names that are empty or contain a 00h byte are checked through nameFor alone.
    const auto& [callSign, name] = *expected.begin();
    if (!name.empty() && name.find('\0') == std::string::npos) {
      checkReply(database, callSign, name);
    }
  }
  return 0;
}
