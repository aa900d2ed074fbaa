/*
 * Picks the white-pages lines out of a bulletin and hands each to the sink, as an entry or as
 * unreadable with a reason. A line is split into words, recognised by its first and fourth, and
 * only then checked strictly, so ordinary text raises no complaints. The word array is reused from
 * line to line, so words at or past the count may be left from an earlier line.
 */
#include "importers/bulletin_reader.h"

#include <array>
#include <optional>
#include <string>

#include "importers/civil_date.h"
#include "importers/text_lines.h"

namespace korvan {
namespace {

// The words of a line up to the zip code; the name and QTH are not needed.
constexpr std::size_t kWordsNeeded = 7;

// Splits off up to N words separated by blanks or tabs.
template <std::size_t N>
std::size_t splitWords(std::string_view line,
                       std::array<std::string_view, N>& words) {
  std::size_t count = 0;
  while (count < N) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    // The last word has no blank after it; min turns npos into the rest of the line.
    std::size_t end = std::min(line.find_first_of(" \t"), line.size());
    words[count++] = line.substr(0, end);
    line.remove_prefix(end);
  }
  return count;
}

bool isWhitePagesLine(const std::array<std::string_view, kWordsNeeded>& words,
                      std::size_t count) {
  // The count comes first, as it guards against words left from an earlier line.
  return count >= 4 &&
         (words[0] == "On" || words[0] == "ON" || words[0] == "on") &&
         words[3] == "@";
}

// The day YYMMDD names, as Unix seconds at 00:00 UTC.
std::optional<std::int64_t> dateOf(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  int value[3];
  for (int i = 0; i < 3; ++i) {
    char high = text[2 * i], low = text[2 * i + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return std::nullopt;
    value[i] = (high - '0') * 10 + (low - '0');
  }
  // 80 gives 1980, 79 gives 2079.
  int year = value[0] >= 80 ? 1900 + value[0] : 2000 + value[0];
  // Refuses days that do not exist, such as 230229.
  std::optional<std::int64_t> day = dayNumber(year, value[1], value[2]);
  if (!day) return std::nullopt;
  return *day * kSecondsPerDay;
}

std::optional<EntryKind> kindOf(std::string_view type) {
  if (type.empty() || type == "?" || type == "G") return EntryKind::kGuessed;
  if (type == "U") return EntryKind::kUser;
  if (type == "I") return EntryKind::kInformation;
  return std::nullopt;
}

// The reason a white-pages line cannot be read, or nothing.
std::optional<std::string_view> readLine(
    const std::array<std::string_view, kWordsNeeded>& words, std::size_t count,
    ImportEntry& entry) {
  if (count < kWordsNeeded || words[5] != "zip") {
    return "expected \"On YYMMDD CALL/T @ HOMEBBS zip ZIP NAME QTH\"";
  }
  if (words[1] != "?") {
    entry.lastSeen = dateOf(words[1]);
    if (!entry.lastSeen) return "the date is not YYMMDD";
  }
  std::string_view call = words[2];
  std::size_t slash = call.find('/');
  // "Q1ABC/U" gives type "U"; with no slash, or nothing after it, the type is empty and counts as
  // guessed.
  std::string_view type =
      slash == std::string_view::npos ? "" : call.substr(slash + 1);
  std::optional<EntryKind> kind = kindOf(type);
  if (!kind) return "the type after the call sign is not U, G or I";
  entry.kind = *kind;
  entry.call = call.substr(0, slash);
  // An unknown call becomes empty here, while a home BBS of "?" goes on as it stands:
  // homeElementOf in entry_mapping.cc takes it for none.
  if (entry.call == "?") entry.call = {};
  entry.homeBbs = words[4];
  return std::nullopt;
}

}  // namespace

Status readBulletins(std::istream& in, EntrySink& sink) {
  TextLines lines(in);
  std::array<std::string_view, kWordsNeeded> words;
  for (std::string_view line; lines.next(line);) {
    std::size_t count = splitWords(line, words);
    if (!isWhitePagesLine(words, count)) continue;
    std::string where = "line " + std::to_string(lines.lineNumber());
    // Asked only once the line is known to be a white-pages line, so a problem in other text is
    // not reported.
    if (std::optional<std::string> problem = lines.lineProblem()) {
      sink.unreadable(where, *problem);
      continue;
    }
    ImportEntry entry;
    if (std::optional<std::string_view> why = readLine(words, count, entry)) {
      sink.unreadable(where, *why);
      continue;
    }
    sink.entry(entry);
  }
  // Entries may already have reached the sink when this returns trouble.
  return lines.status();
}

}  // namespace korvan
