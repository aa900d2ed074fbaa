/*
 * Searches a white-pages file for given calls by reading it from start to end as a plain binary
 * stream, and says of each matching record whether a listing would show it. findCommand checks the
 * path, takes the length once and makes one full pass per call through writeRecordsHolding, which
 * matches with holdsCall and words each match with foundLine. The passes share one stream, so each
 * must rewind it first.
 */
#include "wptool/find_command.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include "whitepages/search.h"
#include "whitepages/tally_table.h"
#include "whitepages/whitepages_file.h"
#include "wptool/tool_output.h"

namespace korvan {
namespace {

// A whole number of records, so that no record straddles two reads.
constexpr std::size_t kRecordsPerRead = 4096;

Text shown(std::string_view address) {
  return address.empty() ? Text("(none)") : escapedForDisplay(address);
}

// Writes a line for every record of the file that holds the call, in record
// order, as it is read: memory does not grow with the records found. A
// part-record at the end reads with 00h for its missing bytes. Whether any
// record holds it.
bool writeRecordsHolding(std::ifstream& in, std::uint64_t length,
                         const std::string& call, std::ostream& out) {
  float count = recordCountForLength(length);
  std::optional<VisitingOrder> listing;
  // At or above the limit no order is built, and each match is reported as never listed.
  if (count < kRecordCountLimit) listing.emplace(count);
  std::vector<char> block(kRecordsPerRead * kRecordSize);
  std::uint64_t n = 0;
  bool any = false;
  for (;;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    auto got = static_cast<std::size_t>(in.gcount());
    for (std::size_t at = 0; at < got; at += kRecordSize) {
      // Zeroed anew for each record: in a file of 600 bytes the third record gets 56 bytes and
      // keeps 216 of 00h.
      RecordBuffer record{};
      std::copy_n(block.data() + at, std::min(kRecordSize, got - at),
                  record.begin());
      ++n;
      if (!holdsCall(record, call)) continue;
      any = true;
      out << foundLine(call, n, record, listing && listing->names(n)) << '\n';
    }
    // A file that ends exactly on a block takes one more read, which gets 0 bytes.
    if (got < block.size()) return any;
  }
}

}  // namespace

bool holdsCall(RecordBytes record, std::string_view call) {
  // addressKey cuts to 7 bytes, so a longer call could otherwise match by its beginning alone.
  if (call.size() > kToTextWidth) return false;
  return addressKey(upperCase(recordAddress(record, kToAddressField))) ==
         addressKey(upperCase(call));
}

Text foundLine(std::string_view call, std::uint64_t n, RecordBytes record,
               bool listingReadsIt) {
  std::uint8_t status = recordByte(record, kStatusOffset);
  char type = static_cast<char>(recordByte(record, kTypeOffset));
  Text line = escapedForDisplay(call) + ": record " + std::to_string(n) +
              ": TO " + shown(recordAddress(record, kToAddressField)) +
              ", AT " + shown(recordAddress(record, kAtAddressField)) +
              ", type " + escapedForDisplay(std::string_view(&type, 1)) +
              ", status " + std::to_string(status) + ": ";
  // Position is tested before status, so record 1 with status 40 is still reported as the host's
  // own.
  if (n == 1) return line + "never listed (record 1 is the host's own)";
  if (!listingReadsIt) {
    return line +
           "never listed (a listing does not read this record of a "
           "file of this length)";
  }
  if (status > kHighestCurrentStatus) {
    return line + "not current (status 34 and above are not listed)";
  }
  return line + "current";
}

bool listingReads(std::uint64_t n, std::uint64_t fileLength) {
  float count = recordCountForLength(fileLength);
  return count < kRecordCountLimit && VisitingOrder(count).names(n);
}

int findCommand(const FindRequest& request, std::ostream& out,
                std::ostream& errors) {
  std::error_code error;
  std::filesystem::file_status status =
      std::filesystem::status(request.file, error);
  // A missing file passes here, so that the open below fails and gives the system's reason.
  if (std::filesystem::exists(status) &&
      !std::filesystem::is_regular_file(status)) {
    return fail(errors, "find: " + request.file + " is not a regular file");
  }
  errno = 0;
  std::ifstream in(request.file, std::ios::binary);
  if (!in) {
    return fail(errors, "find: cannot open " + request.file + ": " +
                            systemReason(errno));
  }
  std::uint64_t length = std::filesystem::file_size(request.file, error);
  if (error) return fail(errors, "find: cannot read " + request.file);
  int code = kSuccess;
  for (const std::string& call : request.calls) {
    // The last pass ended with the fail bit set, and seekg does nothing until it is cleared.
    in.clear();
    in.seekg(0);
    bool any = writeRecordsHolding(in, length, call, out);
    if (in.bad()) return fail(errors, "find: cannot read " + request.file);
    if (!any) {
      out << escapedForDisplay(call) << ": in no record as TO address\n";
      // One call not found makes the result a failure, but the remaining calls are still searched.
      code = kFailure;
    }
  }
  // Flushed first, so that a late write error shows in the stream's state.
  out.flush();
  return out ? code : kFailure;
}

}  // namespace korvan
