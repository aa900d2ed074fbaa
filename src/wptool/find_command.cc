/*
 * Looks up calls among the TO addresses of a record file and tells, for each match, whether a
 * listing would take it as current. The file is scanned once for all calls; the matching record
 * numbers are then run against the visiting order that the search itself uses, which depends on
 * the file's length. Lines come out grouped by call, in the order requested.
 */
#include "wptool/find_command.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "whitepages/search.h"
#include "whitepages/tally_table.h"
#include "whitepages/whitepages_file.h"
#include "wptool/tool_output.h"

namespace korvan {
namespace {

// A whole number of records, so that no record is split between two reads.
constexpr std::size_t kRecordsPerRead = 4096;

Text shown(std::string_view address) {
  return address.empty() ? Text("(none)") : escapedForDisplay(address);
}

struct Found {
  std::size_t call;  // index into the request's calls
  std::uint64_t record;
  RecordBuffer bytes;
};

// Every record of the file that holds one of the calls, in record order;
// a part-record at the end reads with 00h for its missing bytes.
std::vector<Found> findRecords(std::ifstream& in,
                               const std::vector<std::string>& calls) {
  std::vector<Found> found;
  std::vector<char> block(kRecordsPerRead * kRecordSize);
  std::uint64_t n = 0;
  for (;;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    auto got = static_cast<std::size_t>(in.gcount());
    for (std::size_t at = 0; at < got; at += kRecordSize) {
      RecordBuffer record{};
      std::copy_n(block.data() + at, std::min(kRecordSize, got - at),
                  record.begin());
      ++n;
      for (std::size_t c = 0; c < calls.size(); ++c) {
        if (holdsCall(record, calls[c])) found.push_back({c, n, record});
      }
    }
    // A short read is the end of the file or an error; the caller tells them apart with in.bad().
    if (got < block.size()) return found;
  }
}

}  // namespace

bool holdsCall(RecordBytes record, std::string_view call) {
  // Without this test a longer call could match once cut to 7 bytes: "ABCDEF G" would become
  // "ABCDEF ", the key of ABCDEF.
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
  // The visiting order stops at position 2, so record 1 is never read; testing it first gives it
  // its own reason.
  if (n == 1) return line + "never listed (record 1 is the host's own)";
  if (!listingReadsIt) {
    return line +
           "never listed (a listing does not read this record of a "
           "file of this length)";
  }
  if (status > kHighestCurrentStatus) {
    return line + "not current (status 34 and above are not listed)";
  }
  // The type is shown but not tested, as the types a listing takes depend on its argument.
  return line + "current";
}

std::vector<bool> readByListing(const std::vector<std::uint64_t>& numbers,
                                std::uint64_t fileLength) {
  std::vector<bool> read(numbers.size(), false);
  float count = recordCountForLength(fileLength);
  // The search refuses such a file before reading a record, so nothing counts as read.
  if (count >= kRecordCountLimit) return read;
  // The listing visits records from the end down; numbers ascend.
  std::size_t next = numbers.size();
  // A part-record can make the order skip records: 952 bytes give a count of 3.5, and positions
  // 3.5 and 2.5 name records 4 and 2, never 3.
  for (VisitingOrder order(count); order.more() && next > 0; order.next()) {
    std::uint64_t record = order.record();
    while (next > 0 && numbers[next - 1] > record) --next;
    // Marks every equal number, since one record may match several calls. It leaves next alone,
    // because the order may name the same record twice.
    for (std::size_t i = next; i > 0 && numbers[i - 1] == record; --i) {
      read[i - 1] = true;
    }
  }
  return read;
}

int findCommand(const FindRequest& request, std::ostream& out,
                std::ostream& errors) {
  std::error_code error;
  std::filesystem::file_status status =
      std::filesystem::status(request.file, error);
  if (std::filesystem::exists(status) &&
      !std::filesystem::is_regular_file(status)) {
    return fail(errors, "find: " + request.file + " is not a regular file");
  }
  // Cleared so that a failed open does not report an older error.
  errno = 0;
  std::ifstream in(request.file, std::ios::binary);
  if (!in) {
    return fail(errors, "find: cannot open " + request.file + ": " +
                            systemReason(errno));
  }
  std::uint64_t length = std::filesystem::file_size(request.file, error);
  if (error) return fail(errors, "find: cannot read " + request.file);
  std::vector<Found> found = findRecords(in, request.calls);
  if (in.bad()) return fail(errors, "find: cannot read " + request.file);
  std::vector<std::uint64_t> numbers;
  // Built in step with found, so read[i] below belongs to found[i].
  for (const Found& f : found) numbers.push_back(f.record);
  std::vector<bool> read = readByListing(numbers, length);
  int code = kSuccess;
  for (std::size_t c = 0; c < request.calls.size(); ++c) {
    bool any = false;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (found[i].call != c) continue;
      any = true;
      out << foundLine(request.calls[c], found[i].record, found[i].bytes,
                       read[i])
          << '\n';
    }
    if (!any) {
      out << escapedForDisplay(request.calls[c])
          << ": in no record as TO address\n";
      // One call without a match fails the whole command, though the others are still printed; a
      // match that is never listed does not.
      code = kFailure;
    }
  }
  // Flushed before the test, so that a failed write of buffered output also gives kFailure.
  out.flush();
  return out ? code : kFailure;
}

}  // namespace korvan
