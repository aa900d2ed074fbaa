// The white-pages listing: the current records of the white-pages file, of
// one type or of all, tallied by their AT or TO address, sorted, and written
// into the reply file as six cells a line followed by a summary line.
#ifndef KORVAN_WHITEPAGES_SEARCH_H_
#define KORVAN_WHITEPAGES_SEARCH_H_

#include <cstdint>
#include <vector>

#include "common/text.h"
#include "platform/file_table.h"
#include "whitepages/tally_table.h"

namespace korvan {

// Stepping a single-precision position by 1.0 stops being exact here: a
// file of this record count or more is refused.
inline constexpr float kRecordCountLimit = 16777216.0f;  // 2^24

struct SearchRequest {
  Text whitePagesFilePath;  // the (possibly working-copy) path
  Text replyFileName;
  Text callSign;  // may be empty; may be the callbook's name
};

// Runs the search; writes the listing (whitepages/listing.h) into the reply
// file.
// After the early end for a command word other than AT and TO, the
// white-pages file is left open as file number 1. Failures are raised: a
// record count of 2^24 or more is error 6, before any record is read.
void searchWhitePages(FileTable& files, const SearchRequest& request,
                      const Text& commandWord, const Text& argument);

// The record that record position v names: v rounded to the nearest whole
// number, a value halfway between two going to the even one.
std::uint64_t recordNumberAt(float position);
// The same for the position whole + fraction, 0 <= fraction < 1.
inline std::uint64_t recordNumberAt(std::uint64_t whole, float fraction) {
  bool up = fraction > 0.5f || (fraction == 0.5f && whole % 2 == 1);
  return whole + (up ? 1 : 0);
}

// The records a search visits, in order: the record position starts at the
// record count and steps down by 1.0 while it is 2.0 or more, and each
// position names recordNumberAt(position). Below 2^24 each step is exact, so
// the position's fraction stays that of the count and whole numbers do the
// stepping.
class VisitingOrder {
 public:
  explicit VisitingOrder(float recordCount);  // below 2^24
  bool more() const { return whole_ >= stop_; }
  std::uint64_t record() const {
    return whole_ + (whole_ % 2 == 1 ? oddRoundsUp_ : evenRoundsUp_);
  }
  void next() { --whole_; }
  // True when each position names the record one below the one before
  // (unless the fraction is one half, when records are named twice or not).
  bool stepsByOne() const { return evenRoundsUp_ == oddRoundsUp_; }
  // The record that the last position names.
  std::uint64_t lastRecord() const {
    return stop_ + (stop_ % 2 == 1 ? oddRoundsUp_ : evenRoundsUp_);
  }
  // The positions left, from this one on.
  std::uint64_t positionsLeft() const {
    return more() ? whole_ - stop_ + 1 : 0;
  }
  // The order of count positions from the one skip positions on: a part of
  // this order that visits what it would there.
  VisitingOrder part(std::uint64_t skip, std::uint64_t count) const;
  // Moves on by count positions, at most as many as are left.
  void skip(std::uint64_t count) { whole_ -= count; }
  // Whether a position from this one on names record n: a record is told
  // without walking the order.
  bool names(std::uint64_t n) const;

 private:
  std::uint64_t whole_;
  std::uint64_t stop_ = 2;  // the last position's whole part
  // 1 when the fraction takes an even, or an odd, whole part one up.
  std::uint64_t evenRoundsUp_;
  std::uint64_t oddRoundsUp_;
};

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_SEARCH_H_
