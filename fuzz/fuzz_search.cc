// The whole search over a white-pages file of any bytes. Input: one byte that
// picks the command word (AT, TO, XY or " AT") and whether there is a call
// sign, one byte that picks the argument, then the file. The reply must be
// the listing that a plain reading of the records gives, the white-pages
// file must stay as it was, and nothing may fail.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/run_error.h"
#include "fuzz_support.h"
#include "platform/file_table.h"
#include "platform/posix/file_system_posix.h"
#include "support/scratch_directory.h"
#include "whitepages/search.h"

using korvan::fuzz::require;

namespace {

// Bytes in one record. Records are numbered from 1, so record n begins at (n - 1) * 272 and record
// 3 at 544.
constexpr std::size_t kRecord = 272;
// The most different addresses one listing holds.
constexpr std::size_t kPlaces = 400;
constexpr const char* kWhitePages = "WP.DAT";
constexpr const char* kReplyName = "U7.OUT";

struct Request {
  std::string commandWord;
  std::string argument;
  std::string callSign;
};

// The low two bits of words pick the command word and the next bit the call sign, so 5 gives TO
// with Q9ZZZ. A type of 0 gives no argument and 1 gives the two-letter UX, which can match no
// record because a record's type is one byte. Other values become a one-character argument,
// whatever the byte is.
Request requestFrom(std::uint8_t words, std::uint8_t type) {
  static const char* const kCommandWords[] = {"AT", "TO", "XY", " AT"};
  Request request;
  request.commandWord = kCommandWords[words & 3];
  request.callSign = (words & 4) ? "Q9ZZZ" : "";
  if (type == 1) {
    request.argument = "UX";
  } else if (type != 0) {
    request.argument = std::string(1, static_cast<char>(type));
  }
  return request;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// The byte of the file at offset, 00h past its end.
std::uint8_t fileByte(std::string_view file, std::uint64_t offset) {
  return offset < file.size() ? static_cast<std::uint8_t>(file[offset]) : 0;
}

// Reads a text stored as a length byte followed by its characters. A length above width is cut to
// width, so a wild length byte cannot reach into the fields behind it; characters past the end of
// the file come out as NUL.
std::string address(std::string_view file, std::uint64_t start,
                    std::size_t lengthAt, std::size_t width) {
  std::size_t length = fileByte(file, start + lengthAt);
  if (length > width) length = width;
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += static_cast<char>(fileByte(file, start + lengthAt + 1 + i));
  }
  return text;
}

// The listing read straight off the bytes, record by record; nothing when
// the search ends without writing.
std::optional<std::string> plainListing(std::string_view file,
                                        const Request& request) {
  bool at = request.commandWord == "AT";
  bool to = request.commandWord == "TO";
  std::map<std::string, std::uint64_t> tallies;
  // The count keeps its fraction, which decides where the walk begins. A file of 700 bytes gives
  // about 2.57, which rounds to record 3; the next step, 1.57, is below 2 and ends the loop.
  float count = static_cast<float>(static_cast<double>(file.size()) / kRecord);
  // The walk goes from the last record towards the first and never reads record 1. This order
  // matters once the places run out, as the later records then have taken them.
  for (float v = count; v >= 2.0f; v -= 1.0f) {
    auto n = static_cast<std::uint64_t>(std::nearbyint(v));
    std::uint64_t start = (n - 1) * kRecord;
    char type = static_cast<char>(fileByte(file, start + 2));
    if (fileByte(file, start + 3) > 33) continue;
    // An empty argument lets each type through; a single letter is compared without regard to
    // case.
    if (!request.argument.empty() &&
        (request.argument.size() != 1 ||
         upper(request.argument[0]) != upper(type))) {
      continue;
    }
    // Another command word ends the search without a reply, but only when a record has passed both
    // tests above. If none does, the summary is still written, with a count of 0.
    if (!at && !to) return std::nullopt;
    // Seven blanks are added and the key is then cut to seven characters, so short addresses are
    // padded and AT addresses that differ only after the seventh character share one tally.
    std::string key =
        (at ? address(file, start, 16, 10) : address(file, start, 9, 6)) +
        std::string(7, ' ');
    key.resize(7);
    if (key == std::string(7, ' ')) continue;
    // With all places taken a new address is dropped, while one already listed goes on being
    // counted.
    if (tallies.count(key) == 0 && tallies.size() == kPlaces) continue;
    ++tallies[key];
  }
  std::string listing;
  int column = 0;
  // The map hands the entries out sorted by key, whatever order the records had.
  for (const auto& [key, tally] : tallies) {
    // A cell is at least 13 wide: seven for the key and six for the tally, so a tally of 12 is
    // followed by four blanks.
    std::string cell = key + std::to_string(tally);
    if (cell.size() < 13) cell.resize(13, ' ');
    listing += cell;
    if (++column == 6) listing += "\r\n", column = 0;
  }
  // This line end is written even after a full row, so six entries leave an empty line before the
  // summary, and no entries leave one line end alone.
  listing += "\r\n";
  if (!request.callSign.empty()) listing += request.callSign + ", ";
  listing += "Korvan Found  " + std::to_string(tallies.size()) + "  current ";
  if (!request.argument.empty()) {
    listing += " Type (" + request.argument + ") ";
  }
  return listing + request.commandWord + " addresses as listed \r\n";
}

void checkSummary(const std::string& reply) {
  const std::string ending = " addresses as listed \r\n";
  require(reply.size() >= ending.size() &&
              reply.compare(reply.size() - ending.size(), ending.size(),
                            ending) == 0,
          "the reply ends with the summary line");
  std::size_t found = reply.rfind("Korvan Found  ");
  require(found != std::string::npos, "the summary line counts the entries");
  // The number begins 14 characters on, the length of the words searched for, and stoul stops at
  // the blank behind it.
  require(std::stoul(reply.substr(found + 14)) <= kPlaces,
          "at most 400 entries");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Two bytes are needed for the request; the file behind them may be empty.
  if (size < 2) return 0;
  korvan::fuzz::enterScratchDirectory();
  Request request = requestFrom(data[0], data[1]);
  std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
  korvan::fuzz::writeScratchFile(
      kWhitePages, reinterpret_cast<const std::uint8_t*>(file.data()),
      file.size());
  // The directory serves the whole process, so a reply left by an earlier input would otherwise be
  // taken for this one's when the search writes none.
  std::remove(kReplyName);

  korvan::PosixFileSystem fileSystem;
  {
    // The table lives only in this inner block, so it is destroyed before the reply and the
    // white-pages file are read back.
    korvan::FileTable files(fileSystem);
    try {
      korvan::searchWhitePages(
          files,
          korvan::SearchRequest{kWhitePages, kReplyName, request.callSign},
          request.commandWord, request.argument);
    } catch (const korvan::RunError&) {
      require(false, "a search of a readable file never fails");
    }
  }
  std::optional<std::string> reply =
      korvan::testing::readFileIfThere(kReplyName);
  // Both sides are optional: they agree when neither has a listing, and differ when only one has.
  require(reply == plainListing(file, request),
          "the listing is the records' plain reading");
  if (reply) checkSummary(*reply);
  require(korvan::testing::readFileIfThere(kWhitePages) == std::string(file),
          "the white-pages file is never changed");
  return 0;
}
