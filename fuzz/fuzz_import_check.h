// What every importer's fuzz target holds true of any bytes: the reader
// either refuses the file as a whole (its Status in trouble) or hands over
// entries, and the file written from what is kept is a header and then one
// record an entry, each with a TO address of 1 to 6 upper-case letters and
// digits, an AT address of 1 to 10 upper-case letters and digits (never CR, LF,
// Ctrl-Z, FFh or "/EX"), type U, G or B and status 0 or 34.
#ifndef KORVAN_FUZZ_FUZZ_IMPORT_CHECK_H_
#define KORVAN_FUZZ_FUZZ_IMPORT_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "importers/kept_entries.h"

namespace korvan::fuzz {

inline KeptEntries keptEntriesForFuzzing() {
  return KeptEntries({20000, 90}, [](std::string_view problem) {
    require(!problem.empty(), "a problem is reported in words");
  });
}

inline void checkKept(KeptEntries& kept) {
  std::string bytes;
  kept.writeFile("fuzz",
                 [&bytes](std::string_view block) { bytes.append(block); });
  require(bytes.size() == (kept.size() + 1) * kRecordSize,
          "a header and one record an entry");
  for (std::size_t n = 1; n <= kept.size(); ++n) {
    RecordBytes record(bytes.data() + n * kRecordSize, kRecordSize);
    char type = static_cast<char>(recordByte(record, kTypeOffset));
    require(type == 'U' || type == 'G' || type == 'B', "type U, G or B");
    std::uint8_t status = recordByte(record, kStatusOffset);
    require(status == 0 || status == 34, "status 0 or 34");
    std::string_view to = recordAddress(record, kToAddressField);
    std::string_view at = recordAddress(record, kAtAddressField);
    require(!to.empty() && to.size() == recordByte(record, kToLengthOffset),
            "a TO address within its area");
    require(!at.empty() && at.size() == recordByte(record, kAtLengthOffset),
            "an AT address within its area");
    for (char c : to) {
      require((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'),
              "TO addresses of upper-case letters and digits");
    }
    for (char c : at) {
      require((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'),
              "AT addresses of upper-case letters and digits: a BBS call");
    }
  }
}

}  // namespace korvan::fuzz

#endif  // KORVAN_FUZZ_FUZZ_IMPORT_CHECK_H_
