// What a white-pages file's bytes say about who made it: Korvan's 272-byte
// records, or a host BBS's own file named on line 2 by mistake (FBB's
// WP.SYS, LinBPQ's WP.cfg, a WP Update bulletin, JNOS's wpages), which a run
// would read as records and answer with NUL bytes and garbage.
#ifndef KORVAN_CHECK_WHITE_PAGES_FORM_H_
#define KORVAN_CHECK_WHITE_PAGES_FORM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "whitepages/whitepages_format.h"

namespace korvan {

// A host's own file, told from its first bytes and its length.
struct ForeignForm {
  std::string what;        // "FBB's WP.SYS (records of 202 bytes)"
  std::string importFrom;  // the korvan-wp import source: "fbb", "bpq", ...
};

// How many bytes of the file's start recognise a host's own file.
inline constexpr std::size_t kFormSampleSize = 65536;

// head: the file's first bytes, at most kFormSampleSize; length: the whole
// file's. Nothing when the bytes look like no host's own file.
std::optional<ForeignForm> recogniseForeignForm(std::string_view head,
                                                std::uint64_t length);

// Records 2 on, counted by the bytes no host writes in them: a length byte
// beyond its area, a type that is no letter or digit. Every status byte is
// one a host may write (255 among them), so the status tells nothing here.
class RecordOddities {
 public:
  void add(RecordBytes record);

  std::uint64_t records() const { return records_; }
  // Records with at least one of the oddities below.
  std::uint64_t oddRecords() const { return oddRecords_; }
  std::uint64_t lengthsBeyondArea() const { return lengthsBeyondArea_; }
  std::uint64_t oddTypes() const { return oddTypes_; }
  // "2 length bytes beyond their areas, 1 type byte that is no letter or
  // digit"; empty when there is none.
  std::string described() const;

 private:
  std::uint64_t records_ = 0;
  std::uint64_t oddRecords_ = 0;
  std::uint64_t lengthsBeyondArea_ = 0;
  std::uint64_t oddTypes_ = 0;
};

}  // namespace korvan

#endif  // KORVAN_CHECK_WHITE_PAGES_FORM_H_
