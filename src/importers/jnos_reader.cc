/*
 * Turns each non-blank line into one ImportEntry for the sink, or into a report of why the line
 * cannot be read. TextLines gives the lines, readLine cuts one into address and time, and a bad
 * line never ends the run; only the final status tells of trouble with the file itself.
 */
#include "importers/jnos_reader.h"

#include <optional>
#include <string>

#include "common/number_text.h"
#include "importers/text_lines.h"

namespace korvan {
namespace {

constexpr std::string_view kBlanks = " \t";

std::optional<std::int64_t> unixTimeOf(std::string_view text) {
  std::optional<std::uint64_t> seconds = wholeNumberFromText(text, 18);
  if (!seconds) return std::nullopt;
  return static_cast<std::int64_t>(*seconds);
}

// Gives nothing on success and the reason on failure. The line must hold a non-blank character,
// which the caller's blank-line check ensures: otherwise start would be npos and remove_prefix
// would run past the end.
std::optional<std::string_view> readLine(std::string_view line,
                                         ImportEntry& entry) {
  std::size_t start = line.find_first_not_of(kBlanks);
  line.remove_prefix(start);
  // With no blank after the address the search gives npos; min turns that into the line's length,
  // so rest is empty and the line is refused below.
  std::size_t gap = std::min(line.find_first_of(kBlanks), line.size());
  std::string_view address = line.substr(0, gap);
  std::string_view rest = line.substr(gap);
  std::size_t timeStart = rest.find_first_not_of(kBlanks);
  std::size_t at = address.find('@');
  if (at == std::string_view::npos || timeStart == std::string_view::npos) {
    return "expected \"call@bbs\", blanks and the Unix time";
  }
  rest.remove_prefix(timeStart);
  rest = rest.substr(0, rest.find_last_not_of(kBlanks) + 1);
  entry.lastSeen = unixTimeOf(rest);
  if (!entry.lastSeen) return "the time is not a whole number of seconds";
  // Only the first "@" splits: "a@b@c" gives the call "a" and the home BBS "b@c".
  entry.call = address.substr(0, at);
  entry.homeBbs = address.substr(at + 1);
  return std::nullopt;
}

}  // namespace

Status readJnosWhitePages(std::istream& in, EntrySink& sink) {
  TextLines lines(in);
  for (std::string_view line; lines.next(line);) {
    if (line.find_first_not_of(kBlanks) == std::string_view::npos) continue;
    std::string where = "line " + std::to_string(lines.lineNumber());
    if (std::optional<std::string> problem = lines.lineProblem()) {
      sink.unreadable(where, *problem);
      continue;
    }
    ImportEntry entry;
    if (std::optional<std::string_view> why = readLine(line, entry)) {
      sink.unreadable(where, *why);
      continue;
    }
    sink.entry(entry);
  }
  return lines.status();
}

}  // namespace korvan
