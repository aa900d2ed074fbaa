#include "whitepages/search.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/run_error.h"
#include "whitepages/listing.h"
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

// Hands the visited records to handle in the visiting order, a block at a
// time, for as long as handle returns true.
template <typename Handle>
void visitRecords(FileTable& files, float recordCount, Handle handle) {
  VisitingOrder order(recordCount);
  BackwardRecordReader reader(files, order.record());
  while (order.more()) {
    const BackwardRecordReader::Block& block =
        reader.blockEndingWith(order.record());
    if (order.stepsByOne()) {
      // The common case, with no work per record to find the next one.
      std::uint64_t last = std::max(block.first(), order.lastRecord());
      for (std::uint64_t n = order.record(); n >= last; --n) {
        if (!handle(block.record(n))) return;
      }
      order.skip(order.record() - last + 1);
    } else {
      for (; order.more() && order.record() >= block.first(); order.next()) {
        if (!handle(block.record(order.record()))) return;
      }
    }
  }
}

// Whether any visited record passes the tests: the search's early end for a
// command word other than AT and TO.
bool anyRecordPasses(FileTable& files, float recordCount,
                     const RecordTest& test) {
  bool found = false;
  visitRecords(files, recordCount, [&](RecordBytes record) {
    found = test.passes(record);
    return !found;
  });
  return found;
}

// Tallies the chosen address of every record that passes the tests. A
// record that fails them counts as the blank key, which the table never
// lists, so that the loop has no branch on the tests.
TallyTable tallyAddresses(FileTable& files, float recordCount,
                          const RecordTest& test, AddressField field) {
  const AddressKeyReader keys(field);
  TallyTable table;
  visitRecords(files, recordCount, [&](RecordBytes record) {
    table.count(test.keyIfPasses(record, keys.key(record)));
    return true;
  });
  return table;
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
    entries = tallyAddresses(files, recordCount, test,
                             choice == AddressChoice::kAt ? kAtAddressField
                                                          : kToAddressField)
                  .sortedEntries();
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

bool VisitingOrder::names(std::uint64_t n) const {
  // Whole part w names w + evenRoundsUp_ when even, w + oddRoundsUp_ when odd.
  auto namedAt = [&](std::uint64_t roundsUp, std::uint64_t parity) {
    if (n < roundsUp) return false;
    std::uint64_t whole = n - roundsUp;
    return whole % 2 == parity && whole >= 2 && whole <= whole_;
  };
  return namedAt(evenRoundsUp_, 0) || namedAt(oddRoundsUp_, 1);
}

}  // namespace korvan
