/*
 * Converts between the text form of records and binary white-pages files, and writes generated
 * files. make reads and parses its whole text before it writes a record, so a mistake on the last
 * line yields none. dump goes the other way: dumpCommand settles that the name is a regular file
 * and how long it is, and dumpFile prints it block by block to standard output. gen passes the
 * generator's blocks straight on. Each command ends in finishOutput, whose result is the exit
 * status when nothing failed earlier.
 */
#include "wptool/record_commands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "whitepages/whitepages_format.h"
#include "wptool/record_text_form.h"
#include "wptool/tool_output.h"

namespace korvan {
namespace {

// make gathers its output up to this size before it writes: with full records of 272 bytes the
// limit of 1,048,576 is reached at the 3,856th.
constexpr std::size_t kOutputBlock = 1 << 20;
// How many records from record 2 on the look of a file is judged by.
constexpr std::size_t kRecordsLookedAt = 1000;

// Nothing when the stream cannot be read to its end (a directory, say: the
// library then throws rather than set the stream bad).
std::optional<std::string> readWhole(std::istream& in) {
  try {
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    return bytes;
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}

// Empty text passes, so a record without an address can still look like one. A byte from 80h up
// fails whether char is signed or not.
bool isPrintable(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// A record as a host writes one: a printable type, length bytes within
// their areas and printable addresses.
bool looksLikeRecord(RecordBytes record) {
  std::uint8_t type = recordByte(record, kTypeOffset);
  if (type < 0x20 || type > 0x7e ||
      recordByte(record, kToLengthOffset) > kToTextWidth ||
      recordByte(record, kAtLengthOffset) > kAtTextWidth) {
    return false;
  }
  return isPrintable(recordAddress(record, kToAddressField)) &&
         isPrintable(recordAddress(record, kAtAddressField));
}

// A file that is no whole number of records and whose records from 2 on
// (as many as are looked at) mostly do not look like records.
bool cannotBeWhitePages(std::ifstream& in, std::uint64_t length) {
  if (length % kRecordSize == 0) return false;
  std::uint64_t whole = length / kRecordSize;
  std::size_t looked = 0, alike = 0;
  RecordBuffer record;
  in.seekg(kRecordSize);
  for (std::uint64_t n = 2; n <= whole && looked < kRecordsLookedAt; ++n) {
    if (!in.read(record.data(), kRecordSize)) break;
    ++looked;
    if (looksLikeRecord(record)) ++alike;
  }
  // A read cut short leaves the fail state set, and seekg would then not move. The caller relies
  // on the stream standing at the start again.
  in.clear();
  in.seekg(0);
  // More than half must look right. Of 1000 bytes 3 records are whole, so records 2 and 3 are
  // judged; if only one of them looks right, 1 * 2 <= 2 still answers true.
  return alike * 2 <= looked;
}

}  // namespace

int makeCommand(const MakeRequest& request, std::ostream& errors) {
  int code = kSuccess;
  std::unique_ptr<OutputFile> out =
      openBinaryOutput(request.output, errors, code);
  if (!out) return code;
  std::string source = request.text.value_or("standard input");
  std::optional<std::string> text;
  if (!request.text) {
    text = readWhole(std::cin);
  } else {
    std::ifstream in(source, std::ios::binary);
    // A file that does not open leaves text unset, which gives the same message as one that fails
    // while it is read.
    if (in) text = readWhole(in);
  }
  if (!text) return fail(errors, "cannot read " + source);
  ParsedRecordText parsed = parseRecordText(*text);
  if (parsed.problem) {
    return fail(errors, source + ", line " +
                            std::to_string(parsed.problem->line) + ": " +
                            parsed.problem->message + "; nothing was written");
  }
  std::string block;
  for (const RecordImage& image : parsed.records) {
    appendRecordFileBytes(image, block);
    if (block.size() >= kOutputBlock) {
      out->write(block);
      block.clear();
    }
  }
  out->write(block);
  return finishOutput(*out, errors);
}

int dumpFile(const std::string& name, std::ifstream& in, std::uint64_t length,
             std::ostream& errors) {
  if (cannotBeWhitePages(in, length)) {
    errors << "korvan-wp: warning: " << name
           << " does not look like a white-pages file: its length is not a "
              "whole number of 272-byte records and its records from 2 on "
              "do not look like records (a host's own file is read by "
              "korvan-wp import)\n";
  }
  std::unique_ptr<OutputFile> out = standardOutputFile();
  out->write(dumpHeaderLine(name, length) + "\n");
  // The block is a whole number of records, so that no record is split between two reads.
  std::vector<char> block(4096 * kRecordSize);
  std::string lines;
  for (std::uint64_t done = 0; done < length;) {
    std::size_t size = static_cast<std::size_t>(
        std::min<std::uint64_t>(block.size(), length - done));
    if (!in.read(block.data(), static_cast<std::streamsize>(size))) {
      return fail(errors, "cannot read " + name);
    }
    for (std::size_t at = 0; at < size; at += kRecordSize) {
      // Zeroed first, so that a part-record has 00h for its missing bytes. Of 600 bytes the third
      // record copies 56, and that size is passed on with it.
      RecordBuffer record{};
      std::size_t recordSize = std::min(kRecordSize, size - at);
      std::copy_n(block.data() + at, recordSize, record.begin());
      lines += formatRecordLine(recordImageOf(record, recordSize));
      lines += '\n';
    }
    out->write(lines);
    lines.clear();
    done += size;
  }
  return finishOutput(*out, errors);
}

int dumpCommand(const std::string& name, std::ostream& errors) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(name, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    return fail(errors, "cannot open " + name + ": it is missing");
  }
  // Only a regular file has a length that says how many records it holds.
  if (status.type() != std::filesystem::file_type::regular) {
    return fail(errors, "cannot open " + name + ": not a regular file");
  }
  // Opened at its end, so that tellg gives the length; then set back, as dumpFile reads from the
  // start.
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return fail(errors, "cannot open " + name);
  auto length = static_cast<std::uint64_t>(in.tellg());
  in.seekg(0);
  return dumpFile(name, in, length, errors);
}

int genCommand(const GenRequest& request, std::ostream& errors) {
  int code = kSuccess;
  std::unique_ptr<OutputFile> out =
      openBinaryOutput(request.output, errors, code);
  if (!out) return code;
  generateWhitePages(request.settings,
                     [&](std::string_view block) { out->write(block); });
  return finishOutput(*out, errors);
}

}  // namespace korvan
