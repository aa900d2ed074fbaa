#include "check/white_pages_form.h"

#include <algorithm>
#include <array>

#include "common/text.h"

namespace korvan {
namespace {

// FBB's WP.SYS: records of 194 bytes (DOS and 32-bit builds) or 202 (64-bit
// Linux builds, whose two longs are 8 bytes), each beginning with the call
// sign in 7 bytes and the name in 13, both ended by a NUL inside the field.
constexpr std::array<std::size_t, 2> kFbbRecordSizes = {194, 202};
constexpr std::size_t kFbbCallWidth = 7;
constexpr std::size_t kFbbNameWidth = 13;
// Records looked at to tell an FBB file; a real one has every one of them.
constexpr std::size_t kFbbRecordsLooked = 16;

// A NUL-ended text within the field: letters, digits and "-" when
// callSign, any printable bytes otherwise.
bool isFbbText(std::string_view field, bool callSign) {
  std::size_t end = field.find('\0');
  if (end == std::string_view::npos) return false;
  std::string_view text = field.substr(0, end);
  return std::all_of(text.begin(), text.end(), [callSign](char c) {
    auto byte = static_cast<unsigned char>(c);
    return callSign ? isAsciiLetterOrDigit(c) || c == '-' : byte >= ' ';
  });
}

// Whole records of the size, each a call sign and a name as FBB writes
// them; a free record's call sign may be empty, but not every one's.
bool holdsFbbRecords(std::string_view head, std::uint64_t length,
                     std::size_t size) {
  if (length == 0 || length % size != 0) return false;
  std::size_t looked = 0;
  std::size_t named = 0;
  for (std::size_t at = 0;
       at + size <= head.size() && looked < kFbbRecordsLooked;
       at += size, ++looked) {
    std::string_view record = head.substr(at, size);
    if (!isFbbText(record.substr(0, kFbbCallWidth), true) ||
        !isFbbText(record.substr(kFbbCallWidth, kFbbNameWidth), false)) {
      return false;
    }
    if (record.front() != '\0') ++named;
  }
  return named > 0;
}

std::optional<ForeignForm> fbbForm(std::string_view head,
                                   std::uint64_t length) {
  for (std::size_t size : kFbbRecordSizes) {
    if (holdsFbbRecords(head, length, size)) {
      return ForeignForm{"FBB's WP.SYS (records of " + std::to_string(size) +
                             " bytes, not 272)",
                         "fbb"};
    }
  }
  return std::nullopt;
}

// Text: no NUL, and almost every byte printable or a line end or tab.
bool isText(std::string_view head) {
  if (head.empty() || head.find('\0') != std::string_view::npos) return false;
  std::size_t plain = std::count_if(head.begin(), head.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= ' ' || c == '\r' || c == '\n' || c == '\t';
  });
  return plain * 100 >= head.size() * 99;
}

std::string_view trimmed(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// "call@bbs", blanks, a number: a line of JNOS's wpages.
bool isJnosLine(std::string_view line) {
  std::size_t blank = line.find_first_of(" \t");
  if (blank == std::string_view::npos) return false;
  std::string_view address = line.substr(0, blank);
  std::string_view time = trimmed(line.substr(blank));
  std::size_t at = address.find('@');
  return at != std::string_view::npos && at > 0 && at + 1 < address.size() &&
         !time.empty() && std::all_of(time.begin(), time.end(), [](char c) {
           return c >= '0' && c <= '9';
         });
}

std::optional<ForeignForm> textForm(std::string_view head) {
  bool braces = false;
  bool settings = false;
  bool onLines = false;
  bool jnosLines = false;
  for (std::size_t at = 0; at < head.size();) {
    std::size_t end = std::min(head.find('\n', at), head.size());
    std::string_view line = trimmed(head.substr(at, end - at));
    at = end + 1;
    if (line.starts_with("On ")) onLines = true;
    if (isJnosLine(line)) jnosLines = true;
    if (line.find('{') != std::string_view::npos) braces = true;
    if (line.find('=') != std::string_view::npos && line.ends_with(';')) {
      settings = true;
    }
  }
  if (braces && settings) {
    return ForeignForm{"libconfig text, as LinBPQ's WP.cfg", "bpq"};
  }
  if (onLines) {
    return ForeignForm{"text with \"On \" lines, as a WP Update bulletin",
                       "bulletin"};
  }
  if (jnosLines) {
    return ForeignForm{"text of \"call@bbs time\" lines, as JNOS's wpages",
                       "jnos"};
  }
  return ForeignForm{"text", ""};
}

std::string counted(std::uint64_t count, std::string_view one,
                    std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::optional<ForeignForm> recogniseForeignForm(std::string_view head,
                                                std::uint64_t length) {
  if (isText(head)) return textForm(head);
  return fbbForm(head, length);
}

void RecordOddities::add(RecordBytes record) {
  ++records_;
  bool odd = false;
  for (const AddressField& field : {kToAddressField, kAtAddressField}) {
    if (recordByte(record, field.lengthOffset) > field.width) {
      ++lengthsBeyondArea_;
      odd = true;
    }
  }
  if (!isAsciiLetterOrDigit(record[kTypeOffset])) {
    ++oddTypes_;
    odd = true;
  }
  if (odd) ++oddRecords_;
}

std::string RecordOddities::described() const {
  std::string text;
  auto add = [&text](std::uint64_t count, std::string_view one,
                     std::string_view many) {
    if (count == 0) return;
    if (!text.empty()) text += ", ";
    text += counted(count, one, many);
  };
  add(lengthsBeyondArea_, "length byte beyond its area",
      "length bytes beyond their areas");
  add(oddTypes_, "type byte that is no letter or digit",
      "type bytes that are no letter or digit");
  return text;
}

}  // namespace korvan
