// One white-pages record of any bytes, decoded: each address is the first L
// bytes of its character area, or the whole area when its length byte L is
// larger, and never reaches outside the record.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "whitepages/whitepages_file.h"
#include "whitepages/whitepages_format.h"

using korvan::fuzz::require;

namespace {

void checkAddress(korvan::RecordBytes record, std::string_view address,
                  korvan::AddressField field, const char* which) {
  std::size_t length = static_cast<unsigned char>(record[field.lengthOffset]);
  require(address.size() == std::min(length, field.width), which);
  require(address.data() == record.data() + field.textOffset, which);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  korvan::RecordBuffer buffer{};
  std::copy_n(data, std::min(size, buffer.size()), buffer.begin());
  korvan::RecordBytes record(buffer);
  korvan::WhitePagesRecord decoded = korvan::decodeWhitePagesRecord(record);
  require(decoded.type == buffer[korvan::kTypeOffset], "type as stored");
  require(decoded.status ==
              static_cast<std::uint8_t>(buffer[korvan::kStatusOffset]),
          "status as stored");
  checkAddress(record, decoded.toAddress, korvan::kToAddressField,
               "TO address within its area");
  checkAddress(record, decoded.atAddress, korvan::kAtAddressField,
               "AT address within its area");
  return 0;
}
