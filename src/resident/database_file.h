// The database file as the resident callbook takes it: loaded whole, its
// malformed lines and warnings logged, and judged as a whole before it is
// served, so that a wrong file does not silently take the place of a good
// database.
#ifndef KORVAN_RESIDENT_DATABASE_FILE_H_
#define KORVAN_RESIDENT_DATABASE_FILE_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resident/callbook_database.h"
#include "resident/resident_log.h"

namespace korvan {

// Malformed lines logged one by one; the rest are only counted.
inline constexpr std::size_t kReportedBadLines = 100;

struct DatabaseSource {
  std::string path;
  CallbookFormat format = CallbookFormat::kText;
  // Serve the file even when it is judged unfit.
  bool force = false;

  bool operator==(const DatabaseSource&) const = default;
};

struct LoadedDatabase {
  std::shared_ptr<const CallbookDatabase> database;
  DatabaseLineCounts counts;
  // "loaded N entries from F in T s[, M malformed lines skipped]", for the
  // log once the database serves or is refused.
  std::string summary;
};

// Loads the file whole. Each malformed line (the first kReportedBadLines)
// and each warning go to log; nothing when the file cannot be read, which
// log is told.
std::optional<LoadedDatabase> loadDatabaseFile(const DatabaseSource& source,
                                               const ResidentLog& log);

// Warnings about a file that looks like the other format: in text, when most
// lines hold a "|" as ULS records do; in ULS, when no line is an EN record.
std::vector<std::string> formatWarnings(const std::string& path,
                                        CallbookFormat format,
                                        const DatabaseLineCounts& counts);

// Whether a loaded file may be served, and when it is unfit why.
struct DatabaseVerdict {
  bool serve = true;
  // Empty when the file is fit, else "the database F gives no entry" or
  // "the database F has more malformed lines (N) than good ones (M)".
  std::string unfit;
};

// A file is unfit when it gives no entry, or when its malformed lines
// outnumber the lines that gave an entry; force serves it anyway.
DatabaseVerdict judgeDatabase(const DatabaseSource& source,
                              const DatabaseLineCounts& counts);

}  // namespace korvan

#endif  // KORVAN_RESIDENT_DATABASE_FILE_H_
