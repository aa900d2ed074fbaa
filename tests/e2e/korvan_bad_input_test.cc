// Bad input at scale for the built korvan: every byte value in every field of
// the request line, tails far past the text limit, a help file of ten
// megabytes and white-pages files of random bytes. No run may crash or hang,
// and each reply is the one its input calls for.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "driver/signature.h"
#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/listing_layout.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::builtProgram;
using testing::commandLine;
using testing::errorLogEntry;
using testing::errorReport;
using testing::fileExists;
using testing::helpNoticeReply;
using testing::kCrLf;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::summaryLine;
using testing::writeFile;

class KorvanBadInputTest : public testing::BbsDirectoryTest {
 protected:
  void removeRunFiles() {
    for (const char* name : {"U7.OUT", "LO.OUT", "ERROR.LOG"}) {
      fs::remove(dir_.file(name));
    }
  }
};

std::string byteName(int b) {
  return std::string("byte ").append(std::to_string(b));
}

std::string upperCased(char c) {
  return std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
}

// No NUL reaches a program through its arguments, so the tail holds the
// bytes 1 to 255; a carriage return ends the request line.
TEST_F(KorvanBadInputTest, EveryByteValueAsTheArgument) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(byteName(b));
    const char c = static_cast<char>(b);
    ProgramResult result = korvan("@U7 <NOCALL> *AT " + std::string(1, c));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.standardError, "");
    // Blanks and control bytes never start an argument.
    const std::string argument = b > 32 ? upperCased(c) : "";
    std::optional<std::string> text = reply();
    ASSERT_TRUE(text.has_value());
    if (argument == "?" || argument == "H") {
      EXPECT_EQ(*text, helpNoticeReply());
    } else if (argument == "I") {
      EXPECT_NE(text->find(kCrLf + "enjoyment and use, NOCALL" + kCrLf),
                std::string::npos);
    } else {
      EXPECT_EQ(*text, kCrLf + summaryLine("NOCALL", 0, "AT", argument));
    }
    EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
    removeRunFiles();
  }
}

TEST_F(KorvanBadInputTest, EveryByteValueAsTheCallSign) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(byteName(b));
    const char c = static_cast<char>(b);
    ProgramResult result = korvan("@U7 <" + std::string(1, c) + "> *AT");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.standardError, "");
    if (c == '\r') {
      // "@U7 <" is all that is left: no "*", so the quiet end.
      EXPECT_EQ(reply(), std::nullopt);
    } else {
      // A "<" or ">" right after the first "<" leaves the call sign empty.
      const std::string callSign = c == '<' || c == '>' ? "" : upperCased(c);
      EXPECT_EQ(reply(), kCrLf + summaryLine(callSign, 0, "AT", ""));
    }
    EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
    removeRunFiles();
  }
}

// The reply name is used as the host gives it, so a separator would name a
// file at the root of the file system; those two bytes are left out here.
TEST_F(KorvanBadInputTest, EveryByteValueAsTheReplyName) {
  for (int b = 1; b < 256; ++b) {
    if (b == '/' || b == '\\') continue;
    SCOPED_TRACE(byteName(b));
    ProgramResult result =
        korvan(std::string("@").append(std::string(1, static_cast<char>(b))) +
               " <NOCALL> *AT");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.signal, 0);
    std::size_t reports = 0;
    for (std::size_t at = 0;
         (at = result.standardError.find("Execution Error #", at)) !=
         std::string::npos;
         ++at) {
      ++reports;
    }
    EXPECT_LE(reports, 1u) << result.standardError;
    if (fileExists(dir_.file("ERROR.LOG"))) {
      // Whatever refused the name, the run logged it as one whole entry.
      std::string log = readFile(dir_.file("ERROR.LOG"));
      int number = std::stoi(log.substr(log.find('#') + 1));
      EXPECT_EQ(log, errorLogEntry(number)) << log;
      EXPECT_EQ(reports, 1u);
    }
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "KORVAN.CFG" && name != "WP.DAT" && name != "ERROR.LOG") {
        fs::remove(entry.path());
      }
    }
    fs::remove(dir_.file("ERROR.LOG"));
  }
}

// Tails of random bytes 1 to 255; without carriage returns when the request
// line is to run past the text limit, and without separators, so that no
// reply name they give leaves the test's directory.
std::string randomTail(unsigned seed, std::size_t size, bool carriageReturns) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string tail;
  while (tail.size() < size) {
    char c = static_cast<char>(byte(random));
    if (c == '/' || c == '\\') continue;
    if (c == '\r' && !carriageReturns) continue;
    tail += c;
  }
  return tail;
}

// The request line that the tail gives: leading blanks skipped, cut at the
// first carriage return.
std::size_t requestLineLength(const std::string& tail) {
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  std::size_t end = tail.find('\r', start);
  return (end == std::string::npos ? tail.size() : end) - start;
}

TEST_F(KorvanBadInputTest, TailsFarPastTheTextLimit) {
  const std::string longest = std::string(kTextLimit - 8, 'A');
  struct Case {
    std::string what;
    std::string tail;
  } cases[] = {
      {"request line of exactly the text limit", "@U7 *AT " + longest},
      {"one byte past the text limit", "@U7 *AT " + longest + "A"},
      {"100 000 leading blanks", std::string(100000, ' ') + "@U7 *AT X"},
      {"100 000 bytes after a carriage return",
       "@U7 *AT X\r" + randomTail(1, 100000, true)},
      {"100 000 trailing blanks", "@U7 *AT X" + std::string(100000, ' ')},
      {"random, seed 2", randomTail(2, 100000, true)},
      {"random, seed 3", randomTail(3, 100000, true)},
      {"random without CR, seed 4", randomTail(4, 100000, false)},
      {"random without CR, seed 5", "@U7 *AT " + randomTail(5, 100000, false)},
  };
  for (const Case& c : cases) {
    if (c.tail.size() > testing::hostFacts().longestArgument) {
      GTEST_SKIP() << "this host's command line holds fewer bytes than "
                      "these tails (Windows: 32767 characters)";
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramResult result = korvan(c.tail);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.signal, 0);
    if (requestLineLength(c.tail) > kTextLimit) {
      EXPECT_EQ(result.standardError, errorReport(14, "Out of string space"));
      EXPECT_EQ(readFile(dir_.file("ERROR.LOG")), errorLogEntry(14, false));
    } else {
      EXPECT_EQ(result.standardError.find("# 14 "), std::string::npos);
    }
    removeRunFiles();
  }
  // The two that are answered, in full.
  korvan("@U7 *AT " + longest);
  EXPECT_EQ(reply(), kCrLf + summaryLine("", 0, "AT", longest));
  korvan(std::string(100000, ' ') + "@U7 *AT X");
  EXPECT_EQ(reply(), kCrLf + summaryLine("", 0, "AT", "X"));
}

// Lines of many lengths, one of them as long as a text can be, ended by CR
// LF or by a lone CR, some holding lone line feeds or NUL bytes.
struct HelpFile {
  std::string bytes;
  std::string copied;  // what the reply holds before the signature line
};

HelpFile helpFileOf(std::size_t atLeast) {
  HelpFile help;
  for (std::size_t i = 0; help.bytes.size() < atLeast; ++i) {
    std::size_t length = i % 1000 == 999 ? kTextLimit : (i * 7919) % 2000;
    std::string line;
    for (std::size_t k = 0; k < length; ++k) {
      line += static_cast<char>('!' + (i + k) % 90);
    }
    if (i % 13 == 0 && line.size() > 2) line[line.size() / 2] = '\n';
    help.copied += line + kCrLf;
    if (i % 97 == 0) line.insert(0, std::string(3, '\0'));
    help.bytes += line + (i % 2 == 0 ? "\r\n" : "\r");
  }
  return help;
}

// The peak resident memory of one korvan run in kB, as /usr/bin/time finds
// it; 0 when that is not installed (or not the host's, as under wine). A
// child's own figure from wait4 would hold the size of this test process, from
// which it was forked.
long peakKilobytesOf(const testing::BbsDirectory& dir,
                     const std::string& requestLine) {
  if (!testing::hostFacts().posixPrograms || !fileExists("/usr/bin/time")) {
    return 0;
  }
  const std::string figure = dir.file("peak.kb");
  std::vector<std::string> arguments = {"-f", "%M", "-o", figure};
  for (std::string& word : commandLine(builtProgram("korvan"), {requestLine})) {
    arguments.push_back(word);
  }
  runProgram("/usr/bin/time", arguments, dir.options());
  long kilobytes = std::stol(readFile(figure));
  fs::remove(figure);
  return kilobytes;
}

TEST_F(KorvanBadInputTest, TenMegabyteHelpFileIsCopiedWhole) {
  const HelpFile small = helpFileOf(1);
  const HelpFile large = helpFileOf(10 * 1000 * 1000);
  long peakKilobytes[2] = {0, 0};
  int i = 0;
  for (const HelpFile* help : {&small, &large}) {
    SCOPED_TRACE(std::to_string(help->bytes.size()) + " bytes of help");
    writeFile(dir_.file("KORVAN.REP"), help->bytes);
    ProgramResult result = korvan("@U7 <NOCALL> *AT ?");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(reply() == help->copied + signatureLine() + kCrLf);
    peakKilobytes[i++] = peakKilobytesOf(dir_, "@U7 <NOCALL> *AT ?");
    removeRunFiles();
  }
  // The help file is streamed; the figures show what that costs.
  RecordProperty("help_bytes", static_cast<int>(large.bytes.size()));
  RecordProperty("peak_rss_kb_small_help", static_cast<int>(peakKilobytes[0]));
  RecordProperty("peak_rss_kb_large_help", static_cast<int>(peakKilobytes[1]));
  std::cout << "[ figures  ] help reply peak memory: " << peakKilobytes[0]
            << " kB for " << small.bytes.size() << " bytes of help, "
            << peakKilobytes[1] << " kB for " << large.bytes.size()
            << " bytes\n";
}

// The parts of a listing reply, taken apart without trusting its lines:
// random addresses may hold CR and LF bytes.
struct Listing {
  std::size_t found = 0;
  std::vector<std::string> keys;
  std::vector<long> tallies;
  bool wellFormed = false;
};

Listing listingOf(const std::string& reply, const std::string& summaryStart) {
  Listing listing;
  std::size_t summary = reply.rfind(summaryStart);
  if (summary == std::string::npos) return listing;
  listing.found = std::stoul(reply.substr(summary + summaryStart.size()));
  const std::size_t n = listing.found;
  using namespace testing;
  const std::size_t lineEnd = std::string(kListingLineEnd).size();
  if (summary !=
      kListingCellWidth * n + lineEnd * (n / kListingCellsPerLine + 1)) {
    return listing;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::string cell = reply.substr(at, kListingCellWidth);
    listing.keys.push_back(cell.substr(0, kListingKeyWidth));
    listing.tallies.push_back(std::stol(cell.substr(kListingKeyWidth)));
    at += kListingCellWidth;
    if (i % kListingCellsPerLine == kListingCellsPerLine - 1) at += lineEnd;
  }
  listing.wellFormed = true;
  return listing;
}

TEST_F(KorvanBadInputTest, WhitePagesFileOfRandomBytes) {
  struct Case {
    unsigned seed;
    std::size_t bytes;
  } cases[] = {
      {11, 2 * 272},
      {12, 500 * 272 + 100},
      {13, 5000 * 272 + 17},
      {14, 20000 * 272 + 271},
  };
  struct Request {
    std::string commandWord;
    std::string argument;
  } requests[] = {{"AT", ""}, {"TO", ""}, {"AT", "U"}, {"XY", ""}};
  for (const Case& c : cases) {
    std::string file;
    std::mt19937 random(c.seed);
    while (file.size() < c.bytes) file += static_cast<char>(random());
    writeFile(dir_.file("WP.DAT"), file);
    const double recordsRead = std::max(0.0, c.bytes / 272.0 - 1.0);
    for (const Request& r : requests) {
      std::string line = "@U7 <NOCALL> *" + r.commandWord;
      if (!r.argument.empty()) line += " " + r.argument;
      SCOPED_TRACE(std::to_string(c.bytes) + " random bytes, " + line);
      ProgramResult result = korvan(line);
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.standardError, "");
      EXPECT_EQ(readFile(dir_.file("WP.DAT")), file);
      std::optional<std::string> text = reply();
      if (r.commandWord == "XY") {
        // Some record passes the tests in all but the smallest file, and
        // then nothing is written.
        if (text) {
          EXPECT_EQ(*text, kCrLf + summaryLine("NOCALL", 0, "XY", ""));
        }
        if (c.bytes > 1000) {
          EXPECT_EQ(text, std::nullopt);
        }
        removeRunFiles();
        continue;
      }
      ASSERT_TRUE(text.has_value());
      std::string start = "NOCALL, Korvan Found  ";
      Listing listing = listingOf(*text, start);
      ASSERT_TRUE(listing.wellFormed) << text->size() << " bytes of reply";
      EXPECT_LE(listing.found, 400u);
      std::string rest = text->substr(text->rfind(start) + start.size());
      std::string after = std::to_string(listing.found) + "  current ";
      if (!r.argument.empty()) after += " Type (" + r.argument + ") ";
      EXPECT_EQ(rest, after + r.commandWord + " addresses as listed " + kCrLf);
      long tallied = 0;
      for (std::size_t i = 0; i < listing.keys.size(); ++i) {
        if (i > 0) {
          EXPECT_LT(listing.keys[i - 1], listing.keys[i]);
        }
        EXPECT_GT(listing.tallies[i], 0);
        tallied += listing.tallies[i];
      }
      EXPECT_LE(tallied, static_cast<long>(recordsRead + 1));
      if (c.bytes > 20000 * 272 && r.argument.empty()) {
        // Thousands of distinct random addresses: the table is full.
        EXPECT_EQ(listing.found, 400u);
      }
      removeRunFiles();
    }
  }
}

}  // namespace
}  // namespace korvan
