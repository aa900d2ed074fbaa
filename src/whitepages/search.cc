#include "whitepages/search.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/run_error.h"
#include "whitepages/listing.h"
#include "whitepages/record_visits.h"
#include "whitepages/split_tally.h"
#include "whitepages/whitepages_file.h"

namespace korvan {
namespace {

enum class AddressChoice { kAt, kTo, kNone };

AddressChoice addressChoiceFor(const Text& commandWord) {
  if (commandWord == "AT") return AddressChoice::kAt;
  if (commandWord == "TO") return AddressChoice::kTo;
  return AddressChoice::kNone;
}

// The status and type tests, made once for every byte value of the type: an
// empty argument takes every type, one of two or more characters none, and
// one character the types equal to it in upper case.
class RecordTest {
 public:
  explicit RecordTest(const Text& argument) {
    for (int type = 0; type < 256; ++type) {
      char c = static_cast<char>(type);
      bool fits =
          argument.empty() || (argument.size() == 1 &&
                               upperCaseByte(argument[0]) == upperCaseByte(c));
      typeMasks_[type] = fits ? ~AddressKey{0} : 0;
    }
  }
  bool passes(RecordBytes record) const { return passMask(record) != 0; }
  // All ones when the record passes both tests, else 0: made without a
  // branch, since whether a record passes is as good as random.
  AddressKey passMask(RecordBytes record) const {
    AddressKey current = AddressKey{0} - (recordByte(record, kStatusOffset) <=
                                          kHighestCurrentStatus);
    return current & typeMasks_[recordByte(record, kTypeOffset)];
  }
  // The record's key when it passes, else the blank key.
  AddressKey keyIfPasses(RecordBytes record, AddressKey key) const {
    AddressKey mask = passMask(record);
    return (key & mask) | (kBlankAddressKey & ~mask);
  }

 private:
  std::array<AddressKey, 256> typeMasks_;
};

// Whether any visited record passes the tests: the search's early end for a
// command word other than AT and TO.
bool anyRecordPasses(FileTable& files, float recordCount,
                     const RecordTest& test) {
  bool found = false;
  visitRecords(files, VisitingOrder(recordCount), [&](RecordBytes record) {
    found = test.passes(record);
    return !found;
  });
  return found;
}

// Tallies the chosen address of every record that passes the tests, in
// pieces at once where the file is long and cores are free. A record that
// fails them counts as the blank key, which the table never lists, so that
// the loop has no branch on the tests.
std::vector<TallyEntry> tallyAddresses(FileTable& files, float recordCount,
                                       const RecordTest& test,
                                       AddressField field) {
  const AddressKeyReader keys(field);
  auto keyOf = [&](RecordBytes record) {
    return test.keyIfPasses(record, keys.key(record));
  };
  VisitingOrder order(recordCount);
  std::size_t pieces = scanPieces(order.positionsLeft());
  if (pieces > 1) return splitTally(files, order, pieces, keyOf);
  return singleTally(files, order, keyOf).sortedEntries();
}

}  // namespace

void searchWhitePages(FileTable& files, const SearchRequest& request,
                      const Text& commandWord, const Text& argument) {
  files.close(kWhitePagesFileNumber);  // the configuration file may be there
  openWhitePagesFile(files, request.whitePagesFilePath);
  float recordCount = whitePagesRecordCount(files);
  if (recordCount >= kRecordCountLimit) raiseError(kErrorOverflow);
  // The records are visited from the end of the file toward its start, as
  // the single-precision record position dictates (see VisitingOrder).
  const RecordTest test(argument);
  AddressChoice choice = addressChoiceFor(commandWord);
  std::vector<TallyEntry> entries;
  if (choice == AddressChoice::kNone) {
    // Nothing is written once a record passes the tests; when none does, the
    // listing is written with no entries.
    if (anyRecordPasses(files, recordCount, test)) return;
  } else {
    entries = tallyAddresses(
        files, recordCount, test,
        choice == AddressChoice::kAt ? kAtAddressField : kToAddressField);
  }

  files.closeAll();
  writeListing(
      files, request.replyFileName, entries,
      summaryLine(request.callSign, entries.size(), commandWord, argument));
}

std::uint64_t recordNumberAt(float position) {
  float whole = std::floor(position);
  float fraction = position - whole;  // exact for a single-precision value
  return recordNumberAt(static_cast<std::uint64_t>(whole), fraction);
}

VisitingOrder::VisitingOrder(float recordCount) {
  float whole = std::floor(recordCount);
  whole_ = static_cast<std::uint64_t>(whole);
  float fraction = recordCount - whole;  // the same at every position
  evenRoundsUp_ = recordNumberAt(2, fraction) - 2;
  oddRoundsUp_ = recordNumberAt(3, fraction) - 3;
}

VisitingOrder VisitingOrder::part(std::uint64_t skip,
                                  std::uint64_t count) const {
  VisitingOrder part = *this;
  part.whole_ = whole_ - skip;
  part.stop_ = part.whole_ - count + 1;
  return part;
}

bool VisitingOrder::names(std::uint64_t n) const {
  // Whole part w names w + evenRoundsUp_ when even, w + oddRoundsUp_ when odd.
  auto namedAt = [&](std::uint64_t roundsUp, std::uint64_t parity) {
    if (n < roundsUp) return false;
    std::uint64_t whole = n - roundsUp;
    return whole % 2 == parity && whole >= stop_ && whole <= whole_;
  };
  return namedAt(evenRoundsUp_, 0) || namedAt(oddRoundsUp_, 1);
}

}  // namespace korvan
