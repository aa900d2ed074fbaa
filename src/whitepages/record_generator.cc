#include "whitepages/record_generator.h"

#include <algorithm>
#include <string>
#include <vector>

#include "whitepages/whitepages_format.h"

namespace korvan {
namespace {

constexpr std::size_t kRecordsPerBlock = 4096;
// Types as a mixed host BBS might hold them, lower case and digit included.
constexpr std::string_view kTypes = "UUUUUUUUBBBBPPu1";
static_assert(kTypes.size() == 16);

// SplitMix64: small, fast and the same everywhere.
class RandomBits {
 public:
  explicit RandomBits(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

constexpr std::uint64_t kNameCount = 10 * 26 * 26 * 26 * 26;
static_assert(kNameCount >= GeneratorSettings::kMostKeys);
// Coprime with kNameCount (2^5 x 5 x 13^4), so it permutes the names.
constexpr std::uint64_t kNameSpread = 1000003;

// A letter, a digit and four letters: 10 x 26^4 distinct names, spread so
// that neighbouring numbers do not look alike.
Text callSignLike(char prefix, std::uint32_t number) {
  std::uint64_t i = number * kNameSpread % kNameCount;
  Text name(1, prefix);
  name += static_cast<char>('0' + i % 10);
  i /= 10;
  for (int letter = 0; letter < 4; ++letter, i /= 26) {
    name += static_cast<char>('A' + i % 26);
  }
  return name;
}

// The current statuses 0 to 33 for seven records in eight, 34 to 255 else.
std::uint8_t statusFrom(std::uint64_t bits) {
  if (bits % 8 != 0) return static_cast<std::uint8_t>((bits >> 3) % 34);
  return static_cast<std::uint8_t>(34 + (bits >> 3) % 222);
}

void putAddress(MutableRecordBytes record, AddressField field,
                std::string_view address) {
  setRecordByte(record, field.lengthOffset,
                static_cast<std::uint8_t>(address.size()));
  setRecordArea(record, field.textOffset, field.width, address);
}

class RecordMaker {
 public:
  explicit RecordMaker(const GeneratorSettings& settings)
      : random_(settings.seed), keys_(settings.keys) {
    for (std::uint32_t i = 0; i < keys_; ++i) {
      atAddresses_.push_back(generatedAtAddress(i));
      toAddresses_.push_back(generatedToAddress(i));
    }
  }

  // Fills a record that is all 00h.
  void make(MutableRecordBytes record) {
    const Text& at = atAddresses_[random_.next() % keys_];
    const Text& to = toAddresses_[random_.next() % keys_];
    std::uint64_t bits = random_.next();
    setRecordByte(record, kTypeOffset,
                  static_cast<std::uint8_t>(kTypes[bits & 15]));
    setRecordByte(record, kStatusOffset, statusFrom(bits >> 4));
    // One record in 32 has no TO address, and another in 32 no AT address.
    if ((bits >> 20) % 32 != 0) putAddress(record, kToAddressField, to);
    if ((bits >> 25) % 32 != 0) putAddress(record, kAtAddressField, at);
  }

 private:
  RandomBits random_;
  std::uint32_t keys_;
  std::vector<Text> atAddresses_;
  std::vector<Text> toAddresses_;
};

}  // namespace

void generateWhitePages(const GeneratorSettings& settings,
                        const std::function<void(std::string_view)>& sink) {
  RecordMaker maker(settings);
  std::vector<char> block(kRecordsPerBlock * kRecordSize);
  for (std::uint64_t done = 0; done < settings.records;) {
    std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(kRecordsPerBlock, settings.records - done));
    std::fill(block.begin(), block.end(), '\0');
    for (std::size_t i = 0; i < count; ++i) {
      maker.make(
          MutableRecordBytes(block.data() + i * kRecordSize, kRecordSize));
    }
    sink(std::string_view(block.data(), count * kRecordSize));
    done += count;
  }
}

Text generatedAtAddress(std::uint32_t i) {
  Text address = callSignLike('W', i);
  if (i % 4 == 0) address += ".NA";
  return address;
}

Text generatedToAddress(std::uint32_t i) { return callSignLike('K', i); }

}  // namespace korvan
