// A white-pages record as its fields: every byte that the search reads, as
// korvan-wp's text form and the importers give records. Bytes the search
// never reads are not part of it; written out, they are 00h.
#ifndef KORVAN_WHITEPAGES_RECORD_TEXT_H_
#define KORVAN_WHITEPAGES_RECORD_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "whitepages/whitepages_format.h"

namespace korvan {

// Every byte of a record that the search reads, and the record's size in the
// file (below 272 only for a part-record, which must come last).
struct RecordImage {
  std::uint8_t type = 0;
  std::uint8_t status = 0;
  std::uint8_t toLength = 0;
  std::array<char, kToTextWidth> toText{};
  std::uint8_t atLength = 0;
  std::array<char, kAtTextWidth> atText{};
  std::size_t size = kRecordSize;

  bool operator==(const RecordImage&) const = default;
};

RecordImage recordImageOf(RecordBytes record, std::size_t size = kRecordSize);
// The full 272 bytes: the image's fields, 00h everywhere else.
void fillRecordBytes(const RecordImage& image, MutableRecordBytes record);
template <std::size_t N>
std::string_view areaView(const std::array<char, N>& area) {
  return std::string_view(area.data(), N);
}

// Only the bytes the search reads: the rest of the record is left as it is.
// Inline, as an import sets them once a record.
inline void setRecordFields(const RecordImage& image,
                            MutableRecordBytes record) {
  setRecordByte(record, kTypeOffset, image.type);
  setRecordByte(record, kStatusOffset, image.status);
  setRecordByte(record, kToLengthOffset, image.toLength);
  setRecordArea(record, kToTextOffset, kToTextWidth, areaView(image.toText));
  setRecordByte(record, kAtLengthOffset, image.atLength);
  setRecordArea(record, kAtTextOffset, kAtTextWidth, areaView(image.atText));
}
// The file bytes of the record: its first image.size bytes.
void appendRecordFileBytes(const RecordImage& image, std::string& out);

}  // namespace korvan

#endif  // KORVAN_WHITEPAGES_RECORD_TEXT_H_
