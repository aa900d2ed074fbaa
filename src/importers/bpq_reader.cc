#include "importers/bpq_reader.h"

#include <algorithm>
#include <libconfig.h++>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/text.h"
#include "importers/bpq_plain_form.h"
#include "importers/libconfig_pieces.h"

namespace korvan {
namespace {

constexpr int kTypeGuessed = 'G';
constexpr int kTypeInformation = 'I';
// libconfig's own words for a name given twice in one group.
constexpr std::string_view kDuplicateSetting = "duplicate setting name";

// The value of a text setting; why not, when it is no text.
std::optional<Text> textOf(const libconfig::Setting& setting, Text& value) {
  if (setting.getType() != libconfig::Setting::TypeString) {
    return Text(setting.getName()) + " is not a text in quotes";
  }
  value = static_cast<const char*>(setting);
  return std::nullopt;
}

// The value of a whole-number setting; why not, when it is none.
std::optional<Text> numberOf(const libconfig::Setting& setting,
                             std::optional<long long>& value) {
  switch (setting.getType()) {
    case libconfig::Setting::TypeInt:
      value = static_cast<int>(setting);
      return std::nullopt;
    case libconfig::Setting::TypeInt64:
      value = static_cast<long long>(setting);
      return std::nullopt;
    default:
      return Text(setting.getName()) + " is not a whole number";
  }
}

EntryKind kindOf(std::optional<long long> type) {
  if (type == kTypeInformation) return EntryKind::kInformation;
  if (type == kTypeGuessed) return EntryKind::kGuessed;
  return EntryKind::kUser;
}

// One group Rn as read, or why it cannot be.
struct RecordGroup {
  std::uint64_t number = 0;
  int line = 0;
  std::optional<Text> problem;
  Text call;
  Text homeBbs;
  EntryKind kind = EntryKind::kUser;
  std::optional<std::int64_t> lastSeen;
};

// The n of a name "Rn" as BPQ writes it (no sign, no leading zero).
std::optional<std::uint64_t> recordNumberOf(std::string_view name) {
  if (name.size() < 2 || name.size() > 12 || name[0] != 'R') return {};
  if (name[1] == '0' && name.size() > 2) return {};
  std::uint64_t n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return {};
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// The settings an entry takes, read in one pass over the group's members.
std::optional<Text> readSettings(const libconfig::Setting& group,
                                 RecordGroup& read) {
  std::optional<long long> type, lastSeen;
  for (int i = 0; i < group.getLength(); ++i) {
    const libconfig::Setting& setting = group[i];
    std::string_view name = setting.getName();
    std::optional<Text> problem;
    if (name == "c") {
      problem = textOf(setting, read.call);
    } else if (name == "h") {
      problem = textOf(setting, read.homeBbs);
    } else if (name == "T") {
      problem = numberOf(setting, type);
    } else if (name == "ls") {
      problem = numberOf(setting, lastSeen);
    }
    if (problem) return problem;
  }
  read.kind = kindOf(type);
  if (lastSeen && *lastSeen != 0) read.lastSeen = *lastSeen;
  return std::nullopt;
}

RecordGroup readGroup(const libconfig::Setting& group, std::uint64_t number,
                      int lineOffset) {
  RecordGroup read;
  read.number = number;
  read.line = group.getSourceLine() + lineOffset;
  read.problem =
      group.isGroup() ? readSettings(group, read) : Text("it is not a group");
  return read;
}

// The groups of the file, gathered piece by piece: libconfig looks every
// name up among those before it, so a whole WP.cfg of many groups read at
// once takes time growing with the square of their number.
class GroupCollector {
 public:
  Status add(const LibconfigPiece& piece) {
    libconfig::Config config;
    try {
      config.readString(std::string(piece.text));
    } catch (const libconfig::ParseException& e) {
      return Status::trouble("line " +
                             std::to_string(e.getLine() + piece.firstLine - 1) +
                             ": " + e.getError() + " (not libconfig syntax)");
    }
    const libconfig::Setting& root = config.getRoot();
    for (int i = 0; i < root.getLength(); ++i) {
      const libconfig::Setting& setting = root[i];
      std::string name = setting.getName();
      if (!topNames_.insert(name).second) {
        return Status::trouble(
            "line " +
            std::to_string(setting.getSourceLine() + piece.firstLine - 1) +
            ": " + Text(kDuplicateSetting) + " (not libconfig syntax)");
      }
      if (name == "WP" && setting.isGroup()) {
        inWpGroup_ = true;
        collect(setting, piece.firstLine - 1, wpGroups_, wpHasControl_);
      } else {
        collectOne(setting, name, piece.firstLine - 1, topGroups_,
                   topHasControl_);
      }
    }
    return Status::ok();
  }

  // The groups R1, R2, ... up to the first missing one: those of a group WP
  // when there is one, else those at the top.
  StatusOr<std::vector<RecordGroup>> records() {
    std::vector<RecordGroup>& groups = inWpGroup_ ? wpGroups_ : topGroups_;
    if (!(inWpGroup_ ? wpHasControl_ : topHasControl_)) {
      return Status::trouble("it has no group R0: this is not BPQ's WP.cfg");
    }
    std::sort(groups.begin(), groups.end(),
              [](const RecordGroup& a, const RecordGroup& b) {
                return a.number < b.number;
              });
    std::size_t count = 0;
    while (count < groups.size() && groups[count].number == count + 1) {
      ++count;
    }
    groups.resize(count);
    return std::move(groups);
  }

 private:
  static void collectOne(const libconfig::Setting& setting,
                         std::string_view name, int lineOffset,
                         std::vector<RecordGroup>& groups, bool& hasControl) {
    std::optional<std::uint64_t> number = recordNumberOf(name);
    if (!number) return;
    if (*number == 0) {
      hasControl = true;
    } else {
      groups.push_back(readGroup(setting, *number, lineOffset));
    }
  }

  static void collect(const libconfig::Setting& group, int lineOffset,
                      std::vector<RecordGroup>& groups, bool& hasControl) {
    for (int i = 0; i < group.getLength(); ++i) {
      collectOne(group[i], group[i].getName(), lineOffset, groups, hasControl);
    }
  }

  std::unordered_set<std::string> topNames_;
  std::vector<RecordGroup> topGroups_, wpGroups_;
  bool topHasControl_ = false, wpHasControl_ = false, inWpGroup_ = false;
};

}  // namespace

bool bpqReaderAvailable() { return true; }

Status readBpqWhitePages(std::string_view text, EntrySink& sink) {
  if (text.find('\0') != std::string_view::npos) {
    return Status::trouble("it holds 00h bytes: this is not a text file");
  }
  if (std::optional<std::vector<ImportEntry>> plain = readPlainBpqForm(text)) {
    for (const ImportEntry& entry : *plain) sink.entry(entry);
    return Status::ok();
  }
  return readBpqWhitePagesWithLibconfig(text, sink);
}

Status readBpqWhitePagesWithLibconfig(std::string_view text, EntrySink& sink) {
  GroupCollector collector;
  Status pieces = forEachLibconfigPiece(
      text, [&](const LibconfigPiece& piece) { return collector.add(piece); });
  if (!pieces.isOk()) return pieces;
  StatusOr<std::vector<RecordGroup>> groups = collector.records();
  if (!groups.isOk()) return groups.status();
  for (const RecordGroup& group : groups.value()) {
    if (group.problem) {
      sink.unreadable("line " + std::to_string(group.line) + " (R" +
                          std::to_string(group.number) + ")",
                      *group.problem);
      continue;
    }
    ImportEntry entry;
    entry.call = group.call;
    entry.homeBbs = group.homeBbs;
    entry.kind = group.kind;
    entry.lastSeen = group.lastSeen;
    sink.entry(entry);
  }
  return Status::ok();
}

}  // namespace korvan
