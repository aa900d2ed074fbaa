/*
 * Builds white-pages files as byte strings, writing each record's fields at fixed offsets into a
 * block of zeros.
 */
#include "support/white_pages_fixture.h"

namespace korvan::testing {
namespace {

// The record layout written out again, not taken from whitepages_format.h:
// an independent reading that the search is checked against.
constexpr std::size_t kRecordBytes = 272;

// Stores the length byte at lengthAt and the text right after it. The caller cuts the text to its
// area: the TO text starts at 10 and may take six bytes, since byte 16 is already the AT length.
void putAddress(std::string& record, std::size_t lengthAt,
                const std::string& text) {
  record[lengthAt] = static_cast<char>(text.size());
  record.replace(lengthAt + 1, text.size(), text);
}

}  // namespace

std::string whitePagesRecord(const FixtureRecord& fields) {
  std::string record(kRecordBytes, '\0');
  record[2] = fields.type;
  record[3] = static_cast<char>(fields.status);
  putAddress(record, 9, fields.to.substr(0, 6));
  putAddress(record, 16, fields.at.substr(0, 10));
  return record;
}

std::string whitePagesFile(const std::vector<FixtureRecord>& records) {
  // These zeros are record 1, so records[0] becomes record 2.
  std::string file(kRecordBytes, '\0');
  for (const FixtureRecord& record : records) file += whitePagesRecord(record);
  return file;
}

std::string workedExampleFile() {
  return whitePagesFile({
      {'U', 0, "Q1AAA", "Q2BBS"},
      {'B', 0, "Q2BBS", "Q2BBS"},
      {'U', 0, "Q3CCC", "Q1BBS"},
      {'U', 40, "Q4DDD", "Q3BBS"},
      {'u', 0, "Q5EEE", "Q2BBS"},
  });
}

}  // namespace korvan::testing
