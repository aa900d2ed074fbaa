#include "wptool/import_command.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "importers/bpq_reader.h"
#include "importers/bulletin_reader.h"
#include "importers/civil_date.h"
#include "importers/fbb_reader.h"
#include "importers/jnos_reader.h"
#include "importers/kept_entries.h"
#include "wptool/tool_output.h"

namespace korvan {
namespace {

struct SourceName {
  ImportSource source;
  std::string_view name;
  std::string_view description;  // for the header record
};

constexpr SourceName kSourceNames[] = {
    {ImportSource::kFbb, "fbb", "FBB WP.SYS"},
    {ImportSource::kBpq, "bpq", "BPQ WP.cfg"},
    {ImportSource::kBulletin, "bulletin", "WP Update bulletins"},
    {ImportSource::kJnos, "jnos", "JNOS wpages"},
};

const SourceName& sourceName(ImportSource source) {
  for (const SourceName& s : kSourceNames) {
    if (s.source == source) return s;
  }
  return kSourceNames[0];
}

// Opens a file to read; raises ImportError when it is missing or no file.
std::ifstream openSource(const std::string& name, std::uint64_t& length) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(name, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    throw ImportError("it is missing");
  }
  if (status.type() != std::filesystem::file_type::regular) {
    throw ImportError("it is not a regular file");
  }
  std::ifstream in(name, std::ios::binary);
  length = std::filesystem::file_size(name, error);
  if (!in || error) throw ImportError("it cannot be opened for reading");
  return in;
}

void readEntries(const ImportRequest& request, const std::string& name,
                 KeptEntries& kept) {
  std::uint64_t length = 0;
  std::ifstream in = openSource(name, length);
  switch (request.source) {
    case ImportSource::kFbb: {
      const fbb::WpLayout& layout = fbbLayoutOf(in, length, request.layout);
      kept.expect(static_cast<std::size_t>(length / layout.recordSize));
      readFbbWhitePages(in, length, layout, kept);
      break;
    }
    case ImportSource::kBpq: {
      std::string text(std::istreambuf_iterator<char>(in), {});
      if (in.bad()) throw ImportError("it cannot be read to its end");
      readBpqWhitePages(text, kept);
      break;
    }
    case ImportSource::kBulletin:
      readBulletins(in, kept);
      break;
    case ImportSource::kJnos:
      readJnosWhitePages(in, kept);
      break;
  }
}

// Reads one file; one of which no entry could be read at all is taken for a
// file of another kind (the wrong file named), not for an empty one.
void readSource(const ImportRequest& request, const std::string& name,
                KeptEntries& kept) {
  std::uint64_t read = kept.readCount();
  std::uint64_t unreadable = kept.unreadableCount();
  readEntries(request, name, kept);
  read = kept.readCount() - read;
  unreadable = kept.unreadableCount() - unreadable;
  if (read > 0 && read == unreadable) {
    throw ImportError("none of its " + std::to_string(read) +
                      " lines or records could be read as " +
                      Text(sourceName(request.source).description));
  }
}

}  // namespace

std::optional<ImportSource> importSourceNamed(std::string_view name) {
  for (const SourceName& s : kSourceNames) {
    if (s.name == name) return s.source;
  }
  return std::nullopt;
}

std::int64_t today() {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return dayOfUnixTime(seconds.count());
}

int importCommand(const ImportRequest& request, std::ostream& errors) {
  if (request.source == ImportSource::kBpq && !bpqReaderAvailable()) {
    return fail(errors, "--from bpq: " + Text(kBpqReaderUnavailable));
  }
  int code = kSuccess;
  std::unique_ptr<OutputFile> out =
      openBinaryOutput(request.output, errors, code);
  if (!out) return code;
  KeptEntries kept(request.mapping,
                   [&](std::string_view problem) { fail(errors, problem); });
  for (const std::string& name : request.files) {
    kept.beginSource(name);
    try {
      readSource(request, name, kept);
    } catch (const ImportError& e) {
      return fail(errors, name + ": " + e.what() + "; nothing was written");
    }
  }
  fail(errors, "import: " + kept.summary());
  kept.writeFile("Korvan white pages imported from " +
                     Text(sourceName(request.source).description) + ", as of " +
                     isoDate(request.mapping.asOfDay),
                 *out);
  return finishOutput(*out, errors);
}

std::string_view importHelp() {
  return R"(import reads a host's own white pages and writes the file that korvan
searches, record 1 a header of its own, then one record for each entry
kept, in the order of the source:

  --from fbb       FBB's WP.SYS: fixed records of the host's Wps structure,
                   194 bytes (DOS and 32-bit builds) or 202 bytes (64-bit
                   Linux builds). The size is told from the file's length,
                   and when both fit from its bytes; when they do not tell,
                   give --layout 194 or --layout 202. A record with an empty
                   call sign or home BBS was killed by the sysop.
  --from bpq       LinBPQ's WP.cfg (libconfig syntax): the groups R1, R2, ...
                   up to the first one missing; R0 is the host's control
                   record. c is the call, T the type (85 U, 71 G, 73 I a BBS),
                   h the home BBS, ls the time last seen.
  --from bulletin  WP Update bulletins, as saved messages: every line
                   "On YYMMDD CALL/T @ HOMEBBS zip ZIP NAME QTH" (T is U, G or
                   I; none counts as G; ? is unknown; YY 80 to 99 is 19YY).
                   Every other line is passed over. Several files may be
                   given; of two lines for a call the newer date wins, and of
                   equal dates the later line.
  --from jnos      JNOS's wpages: "call@bbs", blanks and the Unix time, one
                   entry a line.

How an entry becomes a record:

  TO address  the call sign in upper case, without its SSID; a call that is
              empty, over 6 bytes or of other than letters and digits is
              left out.
  AT address  the home BBS up to its first ".", upper case, cut to 10
              bytes; an entry without a home BBS (empty or ?) is left out.
  type        B for a BBS (BPQ type I, bulletin type I, or a call that is its
              own home BBS), G for an entry the host guessed (BPQ and
              bulletin type G), U for every other user.
  status      0 when last seen within --days N days (default 90) of
              --as-of YYYY-MM-DD (default today, UTC), 34 when older or
              never known; listings count only status 0 to 33. --days 0
              keeps every entry current.

A call that comes more than once keeps its newest entry, in the place where
it first came. A line or record that cannot be read is reported with its
number and left out; a file that cannot be read as the source at all, or
of which no line or record can be read, stops the import before anything is
written. The last line on standard error sums
up what was read, kept, stale and left out, and why.

With -o FILE the file is written beside FILE under a temporary name and
renamed onto it when complete: a running korvan never reads half a file, and
a failed run leaves FILE as it was. Without -o it goes to standard output,
never to a terminal. Exit status 0 when the file was written, 1 when nothing
was.
)";
}

}  // namespace korvan
