/*
 * Keeps the import sources in one constant table and answers from it: the whole list, the row of
 * an enumerator, the enumerator of a name, and the names joined for a message. The lookups walk
 * the rows from the top, and row order is also the order in which the names are joined. The table
 * and its strings last for the whole run, so the spans, references and views handed out need no
 * owner.
 */
#include "importers/import_sources.h"

namespace korvan {
namespace {

// Every source --from names, in the order of the help.
constexpr ImportSourceEntry kSources[] = {
    {ImportSource::kFbb, "fbb", "FBB WP.SYS",
     R"(FBB's WP.SYS: fixed records of the host's Wps structure,
                   194 bytes (DOS and 32-bit builds) or 202 bytes (64-bit
                   Linux builds). The size is told from the file's length,
                   and when both fit from its bytes; when they do not tell,
                   give --layout 194 or --layout 202. A record with an empty
                   call sign or home BBS was killed by the sysop. The
                   record's changed byte (U, G or I, until FBB's maintenance
                   clears it) is its type.)"},
    {ImportSource::kBpq, "bpq", "BPQ WP.cfg",
     R"(LinBPQ's WP.cfg (libconfig syntax): the groups R1, R2, ...
                   up to the first one missing; R0 is the host's control
                   record. c is the call, T the type (85 U, 71 G, 73 I),
                   h the home BBS, ls the time last seen.)"},
    {ImportSource::kBulletin, "bulletin", "WP Update bulletins",
     R"(WP Update bulletins, as saved messages, and a WP server's
                   replies: every line "On YYMMDD CALL/T @ HOMEBBS zip ZIP
                   NAME QTH" (T is U, G or I; none counts as G; ? is unknown;
                   YY 80 to 99 is 19YY, 00 to 79 20YY). Every other line is
                   passed over. Several files may be given; of two lines for
                   a call the newer date wins, and of equal dates the later
                   line.)"},
    {ImportSource::kJnos, "jnos", "JNOS wpages",
     R"(JNOS's spool/wp directory, which stands for its files
                   wpages and wpages.new (the entries not yet merged into
                   wpages; either may be missing), or the files themselves:
                   "call@bbs", blanks and the Unix time, one entry a line.
                   Of a call in both, the newer time wins.)"},
};

}  // namespace

std::span<const ImportSourceEntry> importSources() { return kSources; }

const ImportSourceEntry& importSource(ImportSource source) {
  for (const ImportSourceEntry& s : kSources) {
    if (s.source == source) return s;
  }
  // A value without a row gets the first one, FBB's, as a reference must name something; a new
  // enumerator therefore needs its row too.
  return kSources[0];
}

// The match is exact, case included: "fbb" is found, "FBB" gives nothing.
std::optional<ImportSource> importSourceNamed(std::string_view name) {
  for (const ImportSourceEntry& s : kSources) {
    if (s.name == name) return s.source;
  }
  return std::nullopt;
}

Text importSourceNames(std::string_view separator, std::string_view last) {
  Text names;
  for (std::size_t i = 0; i < std::size(kSources); ++i) {
    // The joint goes before each name but the first: with four rows, i = 1 and 2 put separator and
    // i = 3 puts last.
    if (i > 0) names += i + 1 == std::size(kSources) ? last : separator;
    names += kSources[i].name;
  }
  return names;
}

}  // namespace korvan
