/*
 * Loads a database file, logs what is wrong with it and decides whether it is fit to serve.
 * Loading yields the database, its line counts and a summary that is returned, not logged, so that
 * the caller picks the moment. The judgement is a separate step on the same counts, and the caller
 * must ask for it: a load that succeeds may still be unfit.
 */
#include "resident/database_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace korvan {
namespace {

std::string seconds(std::chrono::steady_clock::duration took) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s",
                std::chrono::duration<double>(took).count());
  return text;
}

// 130 bad lines give ", 130 malformed lines skipped (30 not shown)"; none give an empty text, so
// the summary ends after the time.
std::string skippedLines(std::size_t badLines) {
  std::string text =
      ", " + std::to_string(badLines) + " malformed lines skipped";
  if (badLines > kReportedBadLines) {
    text += " (" + std::to_string(badLines - kReportedBadLines) + " not shown)";
  }
  return badLines > 0 ? text : "";
}

}  // namespace

std::optional<LoadedDatabase> loadDatabaseFile(const DatabaseSource& source,
                                               const ResidentLog& log) {
  const std::string& path = source.path;
  std::error_code error;
  // Opening a directory as a stream can succeed on Linux and fail only at the first read. When the
  // path cannot be examined this is false, and the open below reports the reason.
  if (std::filesystem::is_directory(path, error)) {
    log("cannot read the database " + path + ": it is a directory");
    return std::nullopt;
  }
  std::ifstream input(path, std::ios::binary);
  if (!input) {
    log("cannot read the database " + path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  auto start = std::chrono::steady_clock::now();
  std::size_t badLines = 0;
  LoadedDatabase loaded;
  auto database = std::make_shared<CallbookDatabase>(loadCallbookDatabase(
      input, source.format,
      [&](std::size_t line, std::string_view problem) {
        if (++badLines > kReportedBadLines) return;
        log(path + ":" + std::to_string(line) + ": " + std::string(problem) +
            "; line skipped");
      },
      &loaded.counts));
  // Reading lines stops alike at the end of the file and at a read error; only this test keeps a
  // partly read database from being returned.
  if (input.bad()) {
    log("cannot read the database " + path + ": read error");
    return std::nullopt;
  }
  for (const std::string& warning :
       formatWarnings(path, source.format, loaded.counts)) {
    log(warning);
  }
  loaded.summary = "loaded " + std::to_string(database->size()) +
                   " entries from " + path + " in " +
                   seconds(std::chrono::steady_clock::now() - start) +
                   skippedLines(badLines);
  loaded.database = std::move(database);
  return loaded;
}

std::vector<std::string> formatWarnings(const std::string& path,
                                        CallbookFormat format,
                                        const DatabaseLineCounts& counts) {
  std::vector<std::string> warnings;
  // Strictly more than half: 6 barred lines of 10 warn, 5 do not, and an empty file does not.
  if (format == CallbookFormat::kText && 2 * counts.barred > counts.filled) {
    warnings.push_back("warning: most lines of " + path +
                       " hold a \"|\" as ULS records do; is it a ULS dump "
                       "(--format uls)?");
  }
  if (format == CallbookFormat::kUls && counts.filled > 0 &&
      counts.enRecords == 0) {
    warnings.push_back("warning: no line of " + path +
                       " is an EN record; is it the ULS EN.dat, or a text "
                       "list (--format text)?");
  }
  return warnings;
}

DatabaseVerdict judgeDatabase(const DatabaseSource& source,
                              const DatabaseLineCounts& counts) {
  DatabaseVerdict verdict;
  if (counts.entries == 0) {
    verdict.unfit = "the database " + source.path + " gives no entry";
  } else if (counts.malformed > counts.entries) {
    verdict.unfit = "the database " + source.path +
                    " has more malformed lines (" +
                    std::to_string(counts.malformed) + ") than good ones (" +
                    std::to_string(counts.entries) + ")";
  }
  // unfit stays filled in under force, so the caller can still log the reason.
  verdict.serve = verdict.unfit.empty() || source.force;
  return verdict;
}

}  // namespace korvan
