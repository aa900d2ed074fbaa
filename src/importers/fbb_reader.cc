#include "importers/fbb_reader.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace korvan {
namespace {

using fbb::kLayout194;
using fbb::kLayout202;
using fbb::TextField;
using fbb::WpLayout;

constexpr std::size_t kRecordsPerBlock = 4096;
// Dates outside 1980 to 2099 (and not 0) are no dates FBB wrote.
constexpr std::int64_t kEarliestTime = 315532800;
constexpr std::int64_t kLatestTime = 4102444800;

// Names and places may hold letters of a national code page; call signs,
// addresses and zip codes are plain ASCII.
constexpr auto isTextByte = [](char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte != 0x7f;
};
constexpr auto isAsciiByte = [](char c) { return c >= 0x20 && c <= 0x7e; };

template <typename IsByte>
bool allBytes(std::string_view text, IsByte isByte) {
  for (char c : text) {
    if (!isByte(c)) return false;
  }
  return true;
}

// The field's text up to its NUL; nothing when it holds no NUL.
std::optional<std::string_view> textOf(std::string_view record,
                                       TextField field) {
  std::string_view text;
  if (!fbb::textAt(record, field, text)) return std::nullopt;
  return text;
}

template <typename IsByte>
bool isTextField(std::string_view record, TextField field, IsByte isByte) {
  std::optional<std::string_view> text = textOf(record, field);
  return text && allBytes(*text, isByte);
}

bool isPlausibleTime(std::int64_t time) {
  return time == 0 || (time >= kEarliestTime && time < kLatestTime);
}

// Why the record's dates cannot be the host's, or nothing.
std::optional<std::string_view> dateImplausibility(std::string_view record,
                                                   const WpLayout& l) {
  if (!isPlausibleTime(fbb::longAt(record, l.lastModified, l.longWidth)) ||
      !isPlausibleTime(fbb::longAt(record, l.lastSeen, l.longWidth))) {
    return "a date is not a time between 1980 and 2099";
  }
  return std::nullopt;
}

constexpr std::string_view kNotAsciiEntry =
    "the call sign or home BBS is not ASCII text";

// A text field read once: its text up to the NUL, whether it holds a NUL,
// and whether every byte before it is ASCII text (never, without a NUL).
struct ScannedText {
  std::string_view text;
  bool terminated = false;
  bool ascii = false;
};

// Eight bytes at a time: a high bit in each byte of a word that is 00h
// (exact up to the first such byte, which is all that is asked), and in
// each that is no ASCII text (below 20h, or 7Fh and above; no byte's sum
// carries into the next, as the high bits are taken out first).
constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = kEachByte * 0x80;
std::uint64_t zeroBytes(std::uint64_t word) {
  return (word - kEachByte) & ~word & kHighBits;
}
std::uint64_t nonAsciiBytes(std::uint64_t word) {
  std::uint64_t low = word & ~kHighBits;
  return (~(low + kEachByte * 0x60) | (low + kEachByte) | word) & kHighBits;
}

inline ScannedText scanAsciiText(std::string_view record, TextField field) {
  bool ascii = true;
  for (std::size_t at = 0; at < field.width; at += 8) {
    std::size_t offset = field.offset + at;
    std::size_t width = std::min<std::size_t>(8, field.width - at);
    // The word's bytes past the field are not looked at; past the record
    // they are not read.
    std::uint64_t word =
        offset + 8 <= record.size()
            ? fbb::littleEndianWordAt(record, offset)
            : fbb::littleEndianAt(record, offset, record.size() - offset);
    std::uint64_t inField = kHighBits >> (8 * (8 - width));
    std::uint64_t zero = zeroBytes(word) & inField;
    std::uint64_t nonAscii = nonAsciiBytes(word) & inField;
    if (zero != 0) {
      // A 00h byte is no ASCII text: the first byte that is none is the
      // 00h itself when every byte before it is text.
      int end = std::countr_zero(zero);
      return {record.substr(field.offset, at + end / 8), true,
              ascii && std::countr_zero(nonAscii) == end};
    }
    ascii = ascii && nonAscii == 0;
  }
  return {};
}

// Why the fields an entry is made of cannot be the host's, or nothing: the
// call sign and first home BBS, and the two dates.
std::optional<std::string_view> entryImplausibility(std::string_view record,
                                                    const WpLayout& l) {
  if (!scanAsciiText(record, l.callsign).ascii ||
      !scanAsciiText(record, l.firstHomeBbs).ascii) {
    return kNotAsciiEntry;
  }
  return dateImplausibility(record, l);
}

// Why the record cannot be one the host wrote, or nothing.
std::optional<std::string_view> implausibility(std::string_view record,
                                               const WpLayout& l) {
  if (std::optional<std::string_view> why = entryImplausibility(record, l)) {
    return why;
  }
  for (TextField field : {l.secondHomeBbs, l.firstZip, l.secondZip}) {
    if (!isTextField(record, field, isAsciiByte)) {
      return "a home BBS or zip code is not ASCII text";
    }
  }
  for (TextField field : {l.name, l.firstQth, l.secondQth}) {
    if (!isTextField(record, field, isTextByte)) {
      return "a name or QTH is not text";
    }
  }
  return std::nullopt;
}

// Calls visit with each record of the file, in blocks, until visit gives
// false; trouble when the file cannot be read to its end.
template <typename Visit>
Status forEachRecord(std::istream& in, std::uint64_t length,
                     std::size_t recordSize, Visit visit) {
  in.clear();
  in.seekg(0);
  std::vector<char> block(kRecordsPerBlock * recordSize);
  std::uint64_t records = length / recordSize;
  for (std::uint64_t n = 0; n < records;) {
    auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(kRecordsPerBlock, records - n));
    in.read(block.data(), static_cast<std::streamsize>(count * recordSize));
    if (static_cast<std::size_t>(in.gcount()) != count * recordSize) {
      return Status::trouble("cannot be read to its end");
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (!visit(n + i + 1,
                 std::string_view(block.data() + i * recordSize, recordSize))) {
        return Status::ok();
      }
    }
    n += count;
  }
  return Status::ok();
}

// FBB's "changed" byte holds the kind of an entry it took in until its
// maintenance clears it to 0: the same letters as a WP Update's type.
EntryKind kindOf(std::string_view record, const WpLayout& layout) {
  switch (fbb::byteAt(record, layout.changed)) {
    case 'G':
      return EntryKind::kGuessed;
    case 'I':
      return EntryKind::kInformation;
    default:
      return EntryKind::kUser;
  }
}

StatusOr<bool> everyRecordPlausible(std::istream& in, std::uint64_t length,
                                    const WpLayout& layout) {
  bool plausible = true;
  Status read = forEachRecord(in, length, layout.recordSize,
                              [&](std::uint64_t, std::string_view record) {
                                plausible = !implausibility(record, layout);
                                return plausible;
                              });
  if (!read.isOk()) return read;
  return plausible;
}

StatusOr<const WpLayout*> namedLayout(std::uint64_t length,
                                      std::size_t recordSize) {
  if (length % recordSize != 0) {
    return Status::trouble(std::to_string(length) +
                           " bytes is not a whole number of " +
                           std::to_string(recordSize) +
                           "-byte records: the last record is cut short (" +
                           std::to_string(length % recordSize) + " bytes)");
  }
  return recordSize == 194 ? &kLayout194 : &kLayout202;
}

}  // namespace

StatusOr<const WpLayout*> fbbLayoutOf(std::istream& in, std::uint64_t length,
                                      std::optional<std::size_t> recordSize) {
  if (recordSize) return namedLayout(length, *recordSize);
  bool fits194 = length % 194 == 0, fits202 = length % 202 == 0;
  if (!fits194 && !fits202) {
    return Status::trouble(std::to_string(length) +
                           " bytes is not a whole number of 194- or 202-byte "
                           "records: the last record is cut short, or this "
                           "is not FBB's WP.SYS");
  }
  if (!fits194) return &kLayout202;
  if (!fits202 || length == 0) return &kLayout194;
  StatusOr<bool> plausible194 = everyRecordPlausible(in, length, kLayout194);
  if (!plausible194.isOk()) return plausible194.status();
  StatusOr<bool> plausible202 = everyRecordPlausible(in, length, kLayout202);
  if (!plausible202.isOk()) return plausible202.status();
  if (plausible194.value() != plausible202.value()) {
    return plausible194.value() ? &kLayout194 : &kLayout202;
  }
  return Status::trouble(
      "its length fits both 194-byte records (DOS and 32-bit FBB) and "
      "202-byte records (64-bit FBB), and its bytes do not tell which: "
      "give --layout 194 or --layout 202");
}

Status readFbbWhitePages(std::istream& in, std::uint64_t length,
                         const WpLayout& layout, EntrySink& sink) {
  sink.expect(length / layout.recordSize);
  return forEachRecord(
      in, length, layout.recordSize,
      [&](std::uint64_t n, std::string_view record) {
        ScannedText call = scanAsciiText(record, layout.callsign);
        ScannedText home = scanAsciiText(record, layout.firstHomeBbs);
        // A killed record is passed on as it is and left out for its empty
        // field; its other bytes may be anything. Of a live one, the fields
        // an entry takes must be sound.
        bool killed = call.terminated && home.terminated &&
                      (call.text.empty() || home.text.empty());
        if (!killed) {
          std::optional<std::string_view> why =
              call.ascii && home.ascii ? dateImplausibility(record, layout)
                                       : kNotAsciiEntry;
          if (why) {
            sink.unreadable("record " + std::to_string(n), *why);
            return true;
          }
        }
        ImportEntry entry;
        entry.call = call.text;
        entry.homeBbs = home.text;
        entry.kind = kindOf(record, layout);
        std::int64_t seen =
            fbb::longAt(record, layout.lastSeen, layout.longWidth);
        if (seen == 0) {
          seen = fbb::longAt(record, layout.lastModified, layout.longWidth);
        }
        if (seen != 0) entry.lastSeen = seen;
        sink.entry(entry);
        return true;
      });
}

}  // namespace korvan
