#include "whitepages/record_text.h"

#include <algorithm>

namespace korvan {

// Both text areas are copied at full width, whatever their length bytes say, so bytes past the
// stated length survive.
RecordImage recordImageOf(RecordBytes record, std::size_t size) {
  RecordImage image;
  image.type = recordByte(record, kTypeOffset);
  image.status = recordByte(record, kStatusOffset);
  image.toLength = recordByte(record, kToLengthOffset);
  std::string_view to = recordArea(record, kToTextOffset, kToTextWidth);
  std::copy(to.begin(), to.end(), image.toText.begin());
  image.atLength = recordByte(record, kAtLengthOffset);
  std::string_view at = recordArea(record, kAtTextOffset, kAtTextWidth);
  std::copy(at.begin(), at.end(), image.atText.begin());
  image.size = size;
  return image;
}

void fillRecordBytes(const RecordImage& image, MutableRecordBytes record) {
  std::fill(record.begin(), record.end(), '\0');
  setRecordFields(image, record);
}

void appendRecordFileBytes(const RecordImage& image, std::string& out) {
  RecordBuffer bytes;
  fillRecordBytes(image, bytes);
  // A size below the full record cuts its tail; it must not exceed the buffer's length.
  out.append(bytes.data(), image.size);
}

}  // namespace korvan
