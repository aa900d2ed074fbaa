#include "wptool/import_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/far_fewer.h"
#include "importers/bpq_reader.h"
#include "importers/civil_date.h"
#include "importers/import_sources.h"
#include "importers/kept_entries.h"
#include "wptool/import_changes.h"
#include "wptool/tool_output.h"

namespace korvan {
namespace {

// JNOS keeps its users in spool/wp/wpages, and the keys it learnt since its
// last merge in wpages.new beside it; before its first merge there is no
// wpages. Its directory stands for both files, whichever are there.
StatusOr<std::vector<std::string>> jnosFiles(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_directory(name, error)) {
    return std::vector<std::string>{name};
  }
  std::vector<std::string> files;
  for (const char* file : {"wpages", "wpages.new"}) {
    std::filesystem::path path = std::filesystem::path(name) / file;
    if (std::filesystem::exists(path, error)) files.push_back(path.string());
  }
  if (files.empty()) {
    return Status::trouble(
        "the directory holds neither wpages nor wpages.new (JNOS writes them "
        "in its spool/wp directory)");
  }
  return files;
}

// The files a SOURCE named on the command line stands for.
StatusOr<std::vector<std::string>> sourceFiles(const ImportRequest& request,
                                               const std::string& name) {
  if (request.source == ImportSource::kJnos) return jnosFiles(name);
  return std::vector<std::string>{name};
}

// Opens a file to read, and reads its length into length; trouble, with
// the system's reason when it gives one, when it is missing, no file or
// cannot be opened.
Status openSource(const std::string& name, std::ifstream& in,
                  std::uint64_t& length) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(name, error);
  if (std::filesystem::exists(status) &&
      !std::filesystem::is_regular_file(status)) {
    return Status::trouble("it is not a regular file");
  }
  errno = 0;
  in.open(name, std::ios::binary);
  if (!in) return Status::trouble("cannot be opened: " + systemReason(errno));
  length = std::filesystem::file_size(name, error);
  if (error) {
    return Status::trouble("its length cannot be read: " + error.message());
  }
  return Status::ok();
}

Status readEntries(const ImportRequest& request, const std::string& name,
                   KeptEntries& kept) {
  std::ifstream in;
  std::uint64_t length = 0;
  Status opened = openSource(name, in, length);
  if (!opened.isOk()) return opened;
  return readImportSource(request.source, in, length, request.layout, kept);
}

// Reads one file; one of which no entry could be read at all is taken for a
// file of another kind (the wrong file named), not for an empty one.
Status readSource(const ImportRequest& request, const std::string& name,
                  KeptEntries& kept) {
  std::uint64_t read = kept.readCount();
  std::uint64_t unreadable = kept.unreadableCount();
  Status entries = readEntries(request, name, kept);
  if (!entries.isOk()) return entries;
  read = kept.readCount() - read;
  unreadable = kept.unreadableCount() - unreadable;
  if (read > 0 && read == unreadable) {
    return Status::trouble("none of its " + std::to_string(read) +
                           " lines or records could be read as " +
                           Text(importSource(request.source).description));
  }
  return Status::ok();
}

// The problems of one reading of the sources: of each source the first
// kNamedProblems lines, and how many more there were. They are told once
// the reading is taken, so that a reading given up for a changed source
// tells nothing.
class ProblemLines {
 public:
  void beginSource(std::string_view name) {
    endSource();
    source_ = name;
  }
  void add(std::string_view line) {
    if (++count_ <= kNamedProblems) lines_.emplace_back(line);
  }
  void tell(std::ostream& errors) {
    endSource();
    for (const Text& line : lines_) fail(errors, line);
  }

 private:
  void endSource() {
    if (count_ > kNamedProblems) {
      lines_.push_back(source_ + ": " +
                       std::to_string(count_ - kNamedProblems) +
                       " more lines or records left out, not named");
    }
    count_ = 0;
  }

  std::vector<Text> lines_;
  Text source_;
  std::uint64_t count_ = 0;
};

// How a reading of every source ended.
struct SourcesRead {
  enum Outcome { kRead, kChanged, kFailed } outcome = kRead;
  std::string name;  // the source that changed or failed
  Text failure;      // why it failed
};

// Reads one file into kept, its problems into problems: no good when it
// changed while it was read (whatever was read) or cannot be read at all.
SourcesRead readStableFile(const ImportRequest& request,
                           const std::string& name, KeptEntries& kept,
                           ProblemLines& problems, const SourceWatch& watch) {
  kept.beginSource(name);
  problems.beginSource(name);
  std::optional<SourceStamp> before = watch.stamps(name);
  Status read = readSource(request, name, kept);
  std::optional<SourceStamp> after = watch.stamps(name);
  SourcesRead changed = {SourcesRead::kChanged, name, {}};
  if (after != before) return changed;
  if (after && after->age < watch.settle) {
    std::this_thread::sleep_for(
        watch.settle - std::max(after->age, std::chrono::milliseconds(0)));
    if (watch.stamps(name) != after) return changed;
  }
  if (!read.isOk()) return {SourcesRead::kFailed, name, read.words()};
  return {};
}

// Reads every file of every source; stops at the first that is no good.
SourcesRead readSources(const ImportRequest& request, KeptEntries& kept,
                        ProblemLines& problems, const SourceWatch& watch) {
  for (const std::string& source : request.files) {
    StatusOr<std::vector<std::string>> files = sourceFiles(request, source);
    if (!files.isOk()) {
      return {SourcesRead::kFailed, source, files.status().words()};
    }
    for (const std::string& file : files.value()) {
      SourcesRead read = readStableFile(request, file, kept, problems, watch);
      if (read.outcome != SourcesRead::kRead) return read;
    }
  }
  return {};
}

// "is WP.cfg whole?", or for several sources "are its N files whole?".
Text wholeQuestion(const ImportRequest& request) {
  if (request.files.size() == 1) return "is " + request.files[0] + " whole?";
  return "are its " + std::to_string(request.files.size()) + " files whole?";
}

// The warning of an import that keeps far fewer entries than the records
// of the white-pages file it replaces (record 1 is the header).
void warnOfFarFewer(const ImportRequest& request, std::uint64_t kept,
                    std::ostream& errors) {
  if (!request.output || (kept == 0 && !request.allowEmpty)) return;
  std::error_code error;
  std::filesystem::file_status status =
      std::filesystem::status(*request.output, error);
  if (!std::filesystem::is_regular_file(status)) return;
  std::uint64_t length = std::filesystem::file_size(*request.output, error);
  if (error) return;
  std::uint64_t records = (length + kRecordSize - 1) / kRecordSize;
  std::uint64_t before = records > 0 ? records - 1 : 0;
  if (!isFarFewer(kept, before)) return;
  fail(errors, "warning: the import keeps " + std::to_string(kept) +
                   " entries, fewer than half of the " +
                   std::to_string(before) + " records of " + *request.output +
                   " it replaces; " + wholeQuestion(request));
}

// The dry run's -o file is read: one that is there but is no regular file
// (a FIFO would hold the import in open) is refused before anything is read.
bool refuseOtherThanFile(const std::string& name, std::ostream& errors) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(name, error);
  if (!std::filesystem::exists(status) ||
      std::filesystem::is_regular_file(status)) {
    return true;
  }
  fail(errors, "import: --dry-run: " + name +
                   " is not a regular file; nothing was read");
  return false;
}

int refuseEmptyImport(const ImportRequest& request, std::ostream& errors) {
  Text kept = request.output ? *request.output + " was left as it was"
                             : Text("nothing was written");
  return fail(errors, "import: no entry to write: " + kept +
                          " (--allow-empty writes a file without entries)");
}

// The dry run's report: what the import would change in the -o file.
int reportChanges(const ImportRequest& request, KeptEntries& kept,
                  std::ostream& out, std::ostream& errors) {
  // The output must be given here, as the optional is read without a test. A file that does not
  // exist counts as one without records, so that the calls of the import show as added.
  std::optional<std::vector<CallRecord>> before =
      readCallRecords(*request.output);
  if (!before) {
    return fail(errors, "import: --dry-run: cannot read " + *request.output);
  }
  std::vector<CallRecord> after;
  after.reserve(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    RecordBuffer record;
    // The entry is laid out as record bytes and read back, so that both sides of the comparison
    // come from callRecordOf and an address appears as its record would hold it. The header record
    // is not among them, just as readCallRecords leaves record 1 out.
    fillRecordBytes(recordImageFor(kept.at(i), request.mapping), record);
    after.push_back(callRecordOf(record));
  }
  ChangeCounts counts = writeChanges(*before, after, out);
  out << "dry run: against " << *request.output << ", "
      << changeCountsText(counts) << "; nothing was written\n";
  // Without entries the lines above list every call of the old file as gone, though a real import
  // would refuse to write; this line says so.
  if (after.empty() && !request.allowEmpty) {
    out << "an import would leave " << *request.output
        << " as it is: it yields no entry (--allow-empty writes it)\n";
  }
  // Flushed before the test, so that a write that fails only now still gives kFailure.
  out.flush();
  return out ? kSuccess : kFailure;
}

}  // namespace

std::int64_t today() {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return dayOfUnixTime(seconds.count());
}

std::optional<SourceStamp> fileStamp(const std::string& name) {
  std::error_code error;
  std::uint64_t size = std::filesystem::file_size(name, error);
  if (error) return std::nullopt;
  std::filesystem::file_time_type changed =
      std::filesystem::last_write_time(name, error);
  if (error) return std::nullopt;
  auto age = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::filesystem::file_time_type::clock::now() - changed);
  return SourceStamp{
      size, static_cast<std::int64_t>(changed.time_since_epoch().count()), age};
}

namespace {

// What follows a reading that was taken: the summary line, the warnings,
// then the dry run's report or the file.
int importRead(const ImportRequest& request, KeptEntries& kept,
               OutputFile* file, std::ostream& out, std::ostream& errors) {
  fail(errors, "import: " + kept.summary());
  warnOfFarFewer(request, kept.size(), errors);
  if (request.dryRun) return reportChanges(request, kept, out, errors);
  if (kept.size() == 0 && !request.allowEmpty) {
    return refuseEmptyImport(request, errors);
  }
  kept.writeFile("Korvan white pages imported from " +
                     Text(importSource(request.source).description) +
                     ", as of " + isoDate(request.mapping.asOfDay),
                 [&](std::string_view bytes) { file->write(bytes); });
  return finishOutput(*file, errors);
}

}  // namespace

int importCommand(const ImportRequest& request, std::ostream& out,
                  std::ostream& errors, const SourceWatch& watch) {
  if (request.source == ImportSource::kBpq && !bpqReaderAvailable()) {
    return fail(errors, "--from bpq: " + Text(kBpqReaderUnavailable));
  }
  if (request.dryRun && !refuseOtherThanFile(*request.output, errors)) {
    return kFailure;
  }
  int code = kSuccess;
  std::unique_ptr<OutputFile> file;
  if (!request.dryRun) {
    file = openBinaryOutput(request.output, errors, code);
    if (!file) return code;
  }
  for (int reading = 1;; ++reading) {
    ProblemLines problems;
    KeptEntries kept(request.mapping,
                     [&](std::string_view line) { problems.add(line); });
    SourcesRead read = readSources(request, kept, problems, watch);
    if (read.outcome == SourcesRead::kChanged && reading < kSourceReadings) {
      continue;
    }
    if (read.outcome == SourcesRead::kChanged) {
      return fail(errors, read.name + ": it changed while it was read, " +
                              std::to_string(reading) +
                              " times running; nothing was written (is its "
                              "host writing it? try again once it is done)");
    }
    problems.tell(errors);
    if (read.outcome == SourcesRead::kFailed) {
      return fail(errors,
                  read.name + ": " + read.failure + "; nothing was written");
    }
    return importRead(request, kept, file.get(), out, errors);
  }
}

static_assert(kSourceReadings == 5 && kNamedProblems == 10 &&
                  kSettleTime == std::chrono::milliseconds(50),
              "the help below and korvan-wp(1) name both");

Text importHelp() {
  Text help =
      R"(import reads a host's own white pages and writes the file that korvan
searches, record 1 a header of its own, then one record for each entry
kept, in the order of the source:

)";
  for (const ImportSourceEntry& s : importSources()) {
    Text option = "  --from " + Text(s.name);
    help += option + Text(19 - option.size(), ' ') + Text(s.help) + "\n";
  }
  return help + R"(
Text files may end their lines with CR, LF or CR LF, mixed too. A line
holding a control byte other than tab is reported and left out; a file of
which more than one byte in 16 is a binary control byte is refused.

How an entry becomes a record:

  TO address  the call sign in upper case, without its SSID; a call that is
              empty, over 6 bytes or of other than letters and digits is
              left out.
  AT address  the home BBS up to its first ".", upper case, cut to 10
              bytes: a BBS call. An entry without a home BBS (empty or ?) is
              left out, and so is one whose first element holds other than
              letters and digits, which is named.
  type        B only for a call that is its own home BBS (its first
              element); G for an entry the host guessed or learnt from a
              forwarding header (type G or I), U for every other user.
  status      0 when last seen within --days N days (default 90) of
              --as-of YYYY-MM-DD (default today, UTC), 34 when older or
              never known; listings count only status 0 to 33. --days 0
              keeps every entry current.

A call that comes more than once keeps its newest entry, in the place where
it first came. A line or record that cannot be read is reported with its
number and left out (the first 10 of each file named, the rest counted); a
file that cannot be opened (the system's reason is given) or read as the
source at all, or of which no line or record can be read, stops the import
before anything is written. The last line on standard error sums up what
was read, kept, stale and left out, and why.

A file is taken only if its size and time of last change are the same
after it was read as before, and 50 ms after its last change when it
changed just before (a host may be writing it): else every file is
read again, up to 5 readings in all, and then nothing is written. An
import that keeps fewer than half as many entries as FILE has records
warns of it, and writes FILE all the same.

An import that keeps no entry writes nothing and leaves FILE as it was
(exit status 1): give --allow-empty to write a file of the header record
alone on purpose.

--dry-run reads and maps everything and prints the summary line, then on
standard output one line for each call that would change in FILE (-o is
needed): added, gone, a new AT address or type, turned stale or current,
and a last line with the counts. It writes nothing; exit status 0 once
every file was read.

With -o FILE the file is written beside FILE under a temporary name and
renamed onto it when complete: a running korvan never reads half a file, and
a failed run leaves FILE as it was. Without -o it goes to standard output,
never to a terminal. Exit status 0 when the file was written, 1 when nothing
was.
)";
}

}  // namespace korvan
